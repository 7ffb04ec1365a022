// The common dialogs over Qt's dialogs: what the records ask for reaches the
// dialog, what the person chooses comes back in the record, a cancel gives
// FALSE, and a hooked file dialog is coloured by its frame's answers.
#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include "../support/testsupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The runner of one test; the default comes back at the end.
struct Runner
{
    // The runner gets the finished dialog in place of a person, and the int it returns counts as
    // the dialog's result code, so a test can read the dialog, change it and close it without
    // waiting.
    explicit Runner(DialogRunFunction run) { SetDialogRunner(std::move(run)); }
    // An empty function brings the default back, also when a scope is left early. The runners
    // capture locals of their test by reference, so each one lives in an inner block that ends
    // before those locals do.
    ~Runner() { SetDialogRunner({}); }
};

// The messages in order of arrival. They are globals because a window procedure and a dialog hook
// are plain functions with no room for a context pointer; the test clears both lists before it
// starts.
std::vector<UINT> g_hook;
std::vector<UINT> g_frame;
// The procedure that hook() replaced; frameSubclass needs it to pass messages on and to put it
// back.
WNDPROC g_framePrevious = nullptr;
HBRUSH g_frameBrush = nullptr;

LRESULT frameSubclass(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Recorded before anything is answered, so WM_CTLCOLORDLG is in the list although it returns
    // early.
    g_frame.push_back(m);
    if (m == WM_CTLCOLORDLG)
        return reinterpret_cast<LRESULT>(g_frameBrush);
    // The frame gets its own procedure back while it is being destroyed. The global still holds
    // that procedure, so the call below passes WM_DESTROY on as usual.
    if (m == WM_DESTROY)
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_framePrevious));
    return CallWindowProcW(g_framePrevious, h, m, w, l);
}

// Runs inside the dialog call. The subclass goes in at WM_INITDIALOG, so g_frame holds what the
// frame was asked after that point. Returning 0 leaves every message to the default handling.
UINT_PTR hook(HWND dialog, UINT m, WPARAM, LPARAM l)
{
    g_hook.push_back(m);
    if (m == WM_INITDIALOG) {
        // WM_INITDIALOG carries the caller's record in its lParam; the number shows that it is the
        // record the test filled.
        EXPECT_EQ(reinterpret_cast<OPENFILENAMEW*>(l)->lCustData, 4711);
        // An Explorer-style hook is given a child window of the dialog, so the frame that answers
        // for the colours is its parent.
        HWND frame = GetParent(dialog);
        g_framePrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frameSubclass)));
    }
    return 0;
}

// The record holds pointers into the caller's buffer and filter, so both must outlive it and the
// vector must not be resized meanwhile.
OPENFILENAMEW record(std::vector<wchar_t>& file, const wchar_t* filter, DWORD flags)
{
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    // Counted in characters with the terminating null, not in bytes.
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrTitle = L"Datei laden";
    ofn.Flags = flags;
    return ofn;
}

} // namespace

TEST(Win32CommonDialogs, TheColourChooserStartsWithTheRecordsColoursAndReturnsTheChoice)
{
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i)
        custom[i] = RGB(255, 255, 255);
    // The one slot that is not white, so the colour seen in slot 2 can have come from nowhere
    // else.
    custom[2] = RGB(10, 20, 30);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(0, 128, 0);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    QColor seen;
    QColor seenCustom;
    {
        Runner runner([&](QDialog* d) {
            auto* dialog = qobject_cast<QColorDialog*>(d);
            seen = dialog->currentColor();
            // QColorDialog keeps its custom colours in static storage, hence the calls without the
            // dialog. Slot numbers are the indices of the record's array: slot 3, set here, must
            // come back in custom[3].
            seenCustom = QColorDialog::customColor(2);
            QColorDialog::setCustomColor(3, QColor(1, 2, 3));
            dialog->setCurrentColor(QColor(200, 100, 50));
            dialog->accept();
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(ChooseColorW(&cc));
    }
    EXPECT_EQ(seen, QColor(0, 128, 0));
    EXPECT_EQ(seenCustom, QColor(10, 20, 30));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(custom[3], RGB(1, 2, 3)) << "custom colours are written back";
    {
        Runner runner([](QDialog*) { return int(QDialog::Rejected); });
        // A value unlike the last choice, so a cancel that wrote to the record would show.
        cc.rgbResult = RGB(1, 1, 1);
        EXPECT_FALSE(ChooseColorW(&cc));
        EXPECT_EQ(cc.rgbResult, RGB(1, 1, 1));
        // Cancel and failure both return FALSE; the extended error tells them apart.
        EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
    }
    // No runner is set any more, so the call has to refuse the wrong size before it opens a
    // dialog.
    cc.lStructSize = 4;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST(Win32CommonDialogs, FileDialogsTakeFiltersFolderAndNameAndReturnThePathThatFits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("brief.txt"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Pairs of description and patterns, each ended by a null. The literal's own terminator after
    // the last \0 makes the double null that ends the list.
    const wchar_t filter[] = L"Texte (*.txt)\0*.txt;*.log\0Alle Dateien (*.*)\0*.*\0";
    std::vector<wchar_t> file(1000, 0);
    // A full path as preset: its folder part must become the dialog's folder.
    const std::wstring preset = (dir.path() + QStringLiteral("/brief.txt")).toStdWString();
    std::copy(preset.begin(), preset.end(), file.begin());
    OPENFILENAMEW ofn = record(file, filter, OFN_FILEMUSTEXIST | OFN_EXPLORER);

    QStringList filters;
    QString folder;
    QString title;
    // Starts with a mode other than the expected ExistingFile, which OFN_FILEMUSTEXIST has to
    // bring about.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    {
        Runner runner([&](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            filters = dialog->nameFilters();
            folder = dialog->directory().absolutePath();
            title = dialog->windowTitle();
            mode = dialog->fileMode();
            // The person types the name into the shown dialog and clicks Open.
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // These are the object names inside Qt's own file dialog; a native dialog would have
            // no such children.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
            EXPECT_TRUE(waitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }));
            // Selects the preset name, so that the typed one replaces it instead of being added to
            // it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("brief.txt"));
            // The dialog offers Open once it has read the folder.
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QPushButton* open = box ? box->button(QDialogButtonBox::Open) : nullptr;
            EXPECT_TRUE(waitFor([&] { return open && open->isEnabled(); }));
            QTest::mouseClick(open, Qt::LeftButton);
            return dialog->result();
        });
        EXPECT_TRUE(GetOpenFileNameW(&ofn));
    }
    // The patterns are appended in brackets with spaces for semicolons. On Windows *.* also means
    // names without a dot, so it becomes a plain *.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Texte (*.txt) (*.txt *.log)"), QStringLiteral("Alle Dateien (*.*) (*)")}));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(title, QStringLiteral("Datei laden"));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(QString::fromWCharArray(ofn.lpstrFile), existing);
    // The index of the first character after the last slash: for /tmp/x/brief.txt the slash is at
    // 6 and the offset is 7.
    EXPECT_EQ(ofn.nFileOffset, WORD(existing.lastIndexOf(QLatin1Char('/')) + 1));
    EXPECT_EQ(ofn.nFilterIndex, 1u);

    // A save to a path longer than the buffer fails with its error; a cancel
    // leaves the record's name as it was.
    std::vector<wchar_t> small(8, 0);
    // Eight characters cannot hold even the bare name brief.txt, which has nine, let alone its
    // folder.
    OPENFILENAMEW tight = record(small, filter, OFN_OVERWRITEPROMPT);
    bool confirms = false;
    {
        Runner runner([&](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(existing);
            return int(QDialog::Accepted);
        });
        EXPECT_FALSE(GetSaveFileNameW(&tight));
    }
    EXPECT_TRUE(confirms);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    {
        Runner runner([](QDialog*) { return int(QDialog::Rejected); });
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(QString::fromWCharArray(ofn.lpstrFile), existing);
    }
}

TEST(Win32CommonDialogs, AHookedFileDialogIsColouredByItsFrameWhichIsDestroyedAtTheEnd)
{
    g_hook.clear();
    g_frame.clear();
    g_frameBrush = CreateSolidBrush(RGB(240, 220, 160));
    std::vector<wchar_t> file(1000, 0);
    OPENFILENAMEW ofn = record(file, L"Alle (*.*)\0*.*\0", OFN_ENABLEHOOK | OFN_EXPLORER);
    ofn.lpfnHook = hook;
    ofn.lCustData = 4711;
    QColor background;
    {
        Runner runner([&](QDialog* d) {
            // The hook has subclassed the frame by the time the runner is called, so the palette
            // must already carry the colour of the frame's brush.
            background = d->palette().color(QPalette::Window);
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(GetSaveFileNameW(&ofn));
    }
    ASSERT_FALSE(g_hook.empty());
    EXPECT_EQ(g_hook.front(), UINT(WM_INITDIALOG));
    EXPECT_EQ(background, QColor(240, 220, 160));
    const auto has = [](UINT m) { return std::find(g_frame.begin(), g_frame.end(), m) != g_frame.end(); };
    EXPECT_TRUE(has(WM_CTLCOLORDLG));
    EXPECT_TRUE(has(WM_CTLCOLORSTATIC));
    EXPECT_TRUE(has(WM_DESTROY)) << "the frame ends with the dialog";
    // Deleted after the dialog call has ended, since the frame hands this brush out while the
    // dialog lives.
    DeleteObject(g_frameBrush);
}
