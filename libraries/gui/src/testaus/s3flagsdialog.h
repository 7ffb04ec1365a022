#pragma once

// The test-flag dialog "s3FlagsDialog": every flag 1 to 540 as a row of a
// list dialog with its number and meaning, the active ones marked. Confirming
// it makes the marked rows the active flags.

class s3DocWindow;
class s3EventModel;

// Whether the dialog opened over the parent.
bool s3OpenFlagsDialog(s3EventModel* parent);
// Takes the finished dialog's marked rows as the active flags (row i is flag
// i + 1); false, with nothing changed, when the frame is no confirmed list dialog.
bool s3ApplyFlagsDialog(s3DocWindow* frame);
