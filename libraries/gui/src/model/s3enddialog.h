#pragma once

// Ends a model: deletes all its frames (the model goes with the last one), or the
// model itself when it has none.

class s3EventModel;

void s3EndDialog(s3EventModel* model);
