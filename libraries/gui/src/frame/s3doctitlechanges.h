#pragma once

// Counts every change of any document window's title (main thread), so that
// a list of window titles, the window menu's, can tell it is still current
// without comparing the texts.
#include <QtGlobal>

quint64 s3DocWindowTitleChanges();
