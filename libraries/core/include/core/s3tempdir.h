#pragma once

#include <core/s3string.h>

// The private temporary directory of one run: "<temp>/vozugui[.debug].<pid>.<random>"
// (or the white-label name), with the sub-folders "cache" and "var". It is
// always created fresh and only by us; its removal never follows a link out.

// Path of the current directory ("/" separators); empty until first created.
extern s3String glob_file_tempDir;

s3String s3MakeTempDirName(s3String* errorText);
bool s3TempDirCreate(s3String* errorText);
bool s3TempDirCheck(s3String* errorText);
bool s3TempDirCreateSubDirs(s3String* errorText);
// Keeps the directory usable: a vanished one is created anew under a new name.
bool s3TestTempDir(s3String* errorText);
s3String s3TempFilePath(const s3String& name);
// A name the server gives for a file of the temporary directory, as a path in
// it; empty when the name is empty or would lead out of it ("..", an absolute
// path elsewhere). Backslashes count as separators.
s3String s3ConfinedTempFilePath(const s3String& name);
void s3TempDirRemove();
void s3TempDirSetEnvironmentVariables();
void s3TempDirResetEnvironmentVariables();
bool s3ProcessExists(qint64 pid);
