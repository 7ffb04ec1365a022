#pragma once

// Ends a model: deletes all its frames (the model goes with the last one), or the
// model itself when it has none; then shows the model's pending layout error.

class s3EventModel;

void s3EndDialog(s3EventModel* model);
