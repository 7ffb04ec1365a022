#pragma once

// The file choosers of both looks: a Qt file dialog run window-modal in a
// local event loop, or the system's open and save dialogs when the parent runs
// as native windows. The all-files filter is always offered last; an empty
// result means the user cancelled.
#include "s3filefilter.h"

#include <QFileDialog>

class s3FileDialog : public QFileDialog
{
public:
    s3FileDialog(QWidget* parent, const s3String& caption, const s3String& presetFile, const s3String& startDirectory,
                 const s3String& defaultSuffix, const s3FileFilterList& filters);

    // Shows the dialog and waits without a nested exec; true when accepted.
    bool runModal();
    s3String selectedFile() const;

    // The path of an existing file, or empty.
    static s3String getOpenFileName(QWidget* parent, const s3String& caption, const s3String& presetFile,
                                    const s3String& startDirectory, const s3String& defaultSuffix,
                                    s3FileFilterList filters);
    // The path to save to, or empty; confirmOverwrite: an existing file is asked for.
    static s3String getSaveFileName(QWidget* parent, const s3String& caption, bool confirmOverwrite,
                                    const s3String& presetFile, const s3String& startDirectory,
                                    const s3String& defaultSuffix, s3FileFilterList filters);

    // A filter as the Qt dialog takes it: "name (patterns)", where "*.*" is every file.
    static QString qtFilter(const s3FileFilter& filter);
};
