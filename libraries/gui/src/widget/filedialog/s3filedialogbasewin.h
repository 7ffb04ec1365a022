#pragma once

// The system's open and save dialogs of the native look. Without a theme
// colour of its own for dialogs the dialog keeps the system's colours;
// otherwise a hook colours its frame in the theme's dialog colour.
#include "s3filefilter.h"

#include <platform/commdlg.h>

#include <string>

class s3IWidget;

class s3FileDialogBaseWin
{
public:
    s3FileDialogBaseWin(s3IWidget* parent, const s3String& caption, const s3String& presetFile,
                        const s3String& startDirectory, const s3String& defaultSuffix,
                        const s3FileFilterList& filters);
    virtual ~s3FileDialogBaseWin() = default;
    s3FileDialogBaseWin(const s3FileDialogBaseWin&) = delete;
    s3FileDialogBaseWin& operator=(const s3FileDialogBaseWin&) = delete;

    // The path in the file buffer.
    virtual s3String fileName() const;
    const OPENFILENAMEW& record() const { return m_ofn; }
    s3String initialDirectory() const { return m_initialDir; }

protected:
    static constexpr int kFileBufferSize = 1000;

    OPENFILENAMEW m_ofn{};
    wchar_t m_fileBuffer[kFileBufferSize];
    s3String m_defaultSuffix;
    s3String m_title;
    s3String m_initialDir;
    s3String m_filter;

private:
    // The record's texts as the system's wide characters.
    std::wstring m_filterText;
    std::wstring m_titleText;
    std::wstring m_initialDirText;
    std::wstring m_defaultSuffixText;

    static UINT_PTR hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
};

class s3FileOpenDialogWin : public s3FileDialogBaseWin
{
public:
    using s3FileDialogBaseWin::s3FileDialogBaseWin;
    // True with a path of an existing file.
    virtual bool exec();
};

class s3FileSaveAsDialogWin : public s3FileDialogBaseWin
{
public:
    using s3FileDialogBaseWin::s3FileDialogBaseWin;
    // True with a path; confirmOverwrite: the dialog asks before an existing file.
    virtual bool exec(bool confirmOverwrite);
};
