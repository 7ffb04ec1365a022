#pragma once

// Every screen shows whose session it works in: the client name, the user
// code and the connection's id in its status line.
class connection;
class s3EventModel;

// Item 3 the client name, item 2 the user code, item 4 the connection id
// (only for an id of 0 or more), in every window of the model.
void s3ShowSessionInStatusLine(connection* con, s3EventModel* model);
