#pragma once

#include <core/s3string.h>

// Paths, directory creation with a user-readable error, small text files and
// the texts of system errors. No state.

// The system's text for an error number (the C library's, through Qt).
s3String s3SystemErrorText(int code);
// The calling thread's last system error as "<text> (<n>)", or "(<n>)" alone
// when the system has no text for it; "(0)" means no error is pending.
s3String s3GetLastErrorText();

// Makes sure the directory exists, parents included; a relative path is taken
// from the working directory. On failure `errorText` holds the message and
// the path, separated by an empty line.
bool s3CreateDirectory(const s3String& path, s3String* errorText);

// `name` inside `dir` with "/" separators; an absolute name stands alone and an
// empty `dir` leaves the name as it is.
s3String s3FilePathInDir(const s3String& dir, const s3String& name);

// `name` inside the session's client directory, in the separators of the file
// system; the second form with a given client directory.
s3String s3ClientFilePath(const s3String& name);
s3String s3ClientFilePath(const s3String& name, const s3String& clientDir);
// The reverse: `path` in the separators of the file system, relative to the
// client directory when it lies in it (prefix compared without regard to case).
s3String s3ClientRelativePath(s3String path);
s3String s3ClientRelativePath(s3String path, const s3String& clientDir);

// The whole file as UTF-8 text with line ends as single line feeds; "" when it
// cannot be read.
s3String s3ReadTextFileUtf8(const s3String& fileName);
