#pragma once

#include <platform/windef.h>

// What the core needs of the event models and windows above it. The client
// library installs the hooks at start; without them there is no owner window.
class s3EventModel;
class s3DocWindow;

// The model's current frame; null for a null model or a model without one.
s3DocWindow* s3AktFrameOf(s3EventModel* model);
// The native window of a frame (seen as its widget); null for a null frame.
HWND s3WinIdOf(s3DocWindow* frame);

using s3AktFrameOfHook = s3DocWindow* (*)(s3EventModel* model);
using s3WinIdOfHook = HWND (*)(s3DocWindow* frame);
void s3SetAktFrameOfHook(s3AktFrameOfHook hook);
void s3SetWinIdOfHook(s3WinIdOfHook hook);
