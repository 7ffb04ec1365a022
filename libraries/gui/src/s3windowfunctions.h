#pragma once

// Window services of the client over the widget interface, for both looks.

class s3IWidget;

// True when the widget or one of its parents is hidden by the stash pass.
bool s3HasFlaggedAncestor(const s3IWidget* widget);
