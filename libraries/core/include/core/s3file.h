#pragma once

#include <core/s3string.h>

#include <QFile>

class QFileInfo;

// A QFile whose names may come with backslashes (command line, ini files,
// server, Windows APIs): every name is turned to "/" separators before Qt
// sees it. Adds forced removal, a traced copy and user-readable error texts.
class s3File : public QFile
{
public:
    // QString parameters take s3String as well and keep plain QString callers unambiguous.
    explicit s3File(const QString& fileName);
    explicit s3File(const QFileInfo& info);
    ~s3File() override;

    void setFileName(const QString& name);
    QString fileName() const override;
    s3String name() const { return QFile::fileName(); }

    bool rename(const s3String& newName);
    bool existsAsFile() const;
    bool createIfMissing();
    // Removes the file; a missing file counts as removed. With `force`, a
    // write-protected file is made writable first and protected again when
    // the removal still fails.
    bool remove(bool force = false);
    // Gives the owner write permission when it lacks it.
    bool makeWritable();
    bool copy(const s3String& newName);

    // The device's error string, in the user's language for the common
    // system texts.
    s3String translatedErrorString() const;
    // The user text of the last error: the dictionary text of the error kind
    // with the file name, a line feed and the translated error string.
    // `fallbackError` (a QFileDevice::FileError) stands in when there is no error.
    s3String errorText(int fallbackError) const;
};

// Copies `source` to `target`; with `overwrite` an existing target (even a
// write-protected one) is replaced, unless both names denote the same file.
bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite, int* errorCode,
                s3String* errorText);
bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite, s3String* errorText);
bool s3CopyFile(const s3String& source, const s3String& target, bool overwrite);
