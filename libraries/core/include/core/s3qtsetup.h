#pragma once

#include <core/s3string.h>
#include <core/s3version.h>

#include <QStringList>

// Where Qt finds its plug-ins, which OpenGL and which platform plug-in it uses,
// and the check that the Qt libraries are those the program was built for.

// Before the application object exists: the program's "plugins" folder joins
// Qt's library paths; the platform plug-in "ruzuved" is chosen only when that
// folder holds it and test flag 509 is not set.
void s3SetupQtPlatform();
// The folder that holds the running program.
s3String s3ProgramDir();

bool s3CheckQtVersions(s3String& errorText);
bool s3CheckModuleVersion(const s3String& moduleName, const s3Version& actual, const s3Version& required,
                          bool exact, s3String& errorText);
bool s3CheckQtRuntimeVersion(const s3String& required, s3String& errorText);
bool s3CheckLibraryFileVersion(const s3String& fileName, const s3String& required, bool exact,
                               s3String& errorText);
s3Version s3InternetExplorerVersion();
