#pragma once

#include <QDir>

// Writes the test console's pictures into the folder; 0 when all were written.
int writeConsoleImages(const QDir& out);
