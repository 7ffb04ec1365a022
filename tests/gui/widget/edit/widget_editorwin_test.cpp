// The native text editor on the rich-edit control, driven by real keys: its
// files byte for byte in every coding, a file it cannot read leaving the
// typed text, appending, typing at the margin, tab stops, read-only keys, the
// modified snapshot, the goto step, and finding and replacing through the
// find and replace dialogs' own commands.
#include "frame_support.h"

#include "menu/s3menu.h"
#include "widget/s3windowclasses.h"
#include "widget/edit/s3editorwin.h"

#include <core/s3beeperror.h>
#include <core/s3messagedictionary.h>

#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/sound.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, which cannot match the expected bytes, as
// even an empty text is written with its mark.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class EditorWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A window class has to be registered before a window of that class can be created, so
        // this comes first.
        s3RegisterWindowClasses();
        model = new RecordingModel;
        frame = makeBoundFrame(Look::Native, model, QRect(100, 100, 600, 400));
        editor = new s3EditorWin(frame, QRect(0, 0, 580, 300), false, false);
        editor->show();
        editor->setFocus(Qt::OtherFocusReason);
    }
    void TearDown() override { delete frame; }
    // Key events go to the widget behind the control's window handle and not to the s3EditorWin
    // object, so they take the control's own path for keys.
    QWidget* keys() const { return QControlFromWindow(hwndOf(editor)); }
    // Sends one key click per character. The conversion to Latin-1 limits it to that character
    // set; other text has to be put in with setText or appendText.
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(keys(), c.toLatin1());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    RecordingModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    s3EditorWin* editor = nullptr;
};

} // namespace

TEST_F(EditorWinTest, FilesAreWrittenAsUtf16WithMarkAndCrLfAndReadInEveryCoding)
{
    s3String error;
    const QString file = path("t.txt");
    struct Written
    {
        const char* text;
        QByteArray bytes;
    };
    // The bytes depend on whether the text already ends with a line end: "x" gets one, "x\n" no
    // second one, and the empty text gets the mark without a line end.
    const Written written[] = {
        {"x", QByteArray::fromHex("fffe78000d000a00")},
        {"x\n", QByteArray::fromHex("fffe78000d000a00")},
        {"", QByteArray::fromHex("fffe")},
        {"a\nb", QByteArray::fromHex("fffe61000d000a0062000d000a00")},
    };
    for (const Written& w : written) {
        SCOPED_TRACE(w.text);
        editor->setText(QString::fromUtf8(w.text));
        ASSERT_TRUE(editor->writeFile(file, error)) << qPrintable(error);
        // Compared as hex, so that a failure prints readable digits in place of raw bytes.
        EXPECT_EQ(readAll(file).toHex(), w.bytes.toHex());
    }
    struct Read
    {
        const char* what;
        QByteArray bytes;
        QString text;
    };
    // A big-endian mark is not recognized here: its two bytes come out as the characters U+00FE
    // and U+00FF in front of the "A". s3Editor decodes such a file as UTF-16.
    const Read read[] = {
        {"UTF-16LE with mark", QByteArray::fromHex("fffee4000d000a00ac20"), QStringLiteral("\u00e4\n\u20ac")},
        {"UTF-8 with mark", QByteArray::fromHex("efbbbfc3a40d0ae282ac"), QStringLiteral("\u00e4\n\u20ac")},
        {"Windows-1252", QByteArray::fromHex("e40d0a80"), QStringLiteral("\u00e4\n\u20ac")},
        {"big-endian mark is 8-bit text", QByteArray::fromHex("feff41"), QStringLiteral("\u00fe\u00ffA")},
    };
    for (const Read& r : read) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(writeAll(file, r.bytes));
        ASSERT_TRUE(editor->readFile(file, false, error)) << qPrintable(error);
        EXPECT_EQ(editor->text(), r.text);
        // Loading counts as a fresh start, although the text in the control has just changed.
        EXPECT_FALSE(editor->isModified());
    }
}

TEST_F(EditorWinTest, AFileThatIsMissingOrNoTextLeavesWhatTheUserTyped)
{
    type(QStringLiteral("typed"));
    s3String error;
    EXPECT_FALSE(editor->readFile(path("gone.txt"), false, error));
    EXPECT_TRUE(error.startsWith(s3GetMessageText(7040).arg(path("gone.txt")))) << qPrintable(error);
    EXPECT_EQ(editor->text(), s3String("typed"));

    // The length is passed because a QByteArray made from the bare literal would end at the zero
    // byte and hold just "ab", which is readable text.
    ASSERT_TRUE(writeAll(path("binary.bin"), QByteArray("ab\0cd", 5)));
    EXPECT_FALSE(editor->readFile(path("binary.bin"), false, error));
    // The reason, text 7050, follows the general message in the same string, so this looks for it
    // anywhere in the error.
    EXPECT_TRUE(error.contains(s3GetMessageText(7050))) << qPrintable(error);
    EXPECT_EQ(editor->text(), s3String("typed"));

    EXPECT_FALSE(editor->writeFile(dir.path(), error)) << "a folder cannot be written";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(editor->text(), s3String("typed"));
}

TEST_F(EditorWinTest, TypingBreaksAtTheMarginAfterBlanksAndWordHyphensAndTabsGoToStopsOfEight)
{
    editor->setRightMargin(20);
    struct Case
    {
        const char* what;
        const char* before;
        const char* typed;
        const char* after;
    };
    // The margin is 20. A line with a place to break is broken as soon as it is longer: the third
    // case has 23 characters and breaks after its blank. Without such a place the line may grow to
    // 24 and is cut at 20 once it reaches 25 or more. A hyphen counts as a place to break behind a
    // word such as "efghij", but not behind the single "e", so the last case falls back to the
    // blank.
    const Case cases[] = {
        {"no break chance: at 25 characters", "abcdefghijklmnopqrstuvwxyz", "A", "abcdefghijklmnopqrst\nuvwxyzA"},
        {"24 characters stay", "abcdefghijklmnopqrstuvw", "x", "abcdefghijklmnopqrstuvwx"},
        {"after the last blank", "abcd efghijklmnopqrstu", "v", "abcd \nefghijklmnopqrstuv"},
        {"after a hyphen behind a word", "abcd efghij-klmnopqrst", "u", "abcd efghij-\nklmnopqrstu"},
        {"a single letter and hyphen breaks at the blank", "abcd e-fghijklmnopqrs", "t", "abcd \ne-fghijklmnopqrst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // setText leaves lines beyond the margin as they are; the break comes with the key typed
        // afterwards, at the end of the text.
        editor->setText(QString::fromUtf8(c.before));
        editor->setCaret(editor->textLength());
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.after));
    }
    // A blank typed at the margin, with only blanks behind it, becomes the line end.
    editor->setText(QStringLiteral("abcdefghijklmnopqrst     "));
    // The caret stands exactly at the margin with five blanks behind it. All five are still there
    // on the new line, so the typed blank was turned into the line end and not inserted as well.
    editor->setCaret(20);
    type(QStringLiteral(" "));
    EXPECT_EQ(editor->text(), s3String("abcdefghijklmnopqrst\n     "));

    editor->setText(QStringLiteral("abcde"));
    editor->setCaret(5);
    // The stops are multiples of eight: three blanks lead from column 5 to 8, and eight more to
    // 16, which is still inside the margin of 20.
    QTest::keyClick(keys(), Qt::Key_Tab);
    EXPECT_EQ(editor->text(), s3String("abcde   "));
    QTest::keyClick(keys(), Qt::Key_Tab);
    EXPECT_EQ(editor->text(), s3String("abcde           "));
    EXPECT_EQ(editor->currentColumn(), 16);
}

TEST_F(EditorWinTest, AReadOnlyEditorMovesAndCopiesButBeepsAtEveryEdit)
{
    editor->setText(QStringLiteral("fixed text"));
    editor->inputHandler()->setReadOnly(true);
    // The beep setting outlives this test, so the old value is kept and put back at the end.
    const bool beeps = s3UseBeepError();
    s3SetUseBeepError(true);
    clearSoundCalls();
    editor->setCaret(0);
    QTest::keyClick(keys(), Qt::Key_End);
    // The text has ten characters, so End puts the caret at 10.
    EXPECT_EQ(editor->selectionStart(), 10) << "arrows and End move";
    EXPECT_TRUE(soundCalls().isEmpty());
    type(QStringLiteral("x"));
    QTest::keyClick(keys(), Qt::Key_Delete);
    EXPECT_EQ(editor->text(), s3String("fixed text"));
    // One beep for the letter and one for Delete; the End key before them made none.
    EXPECT_EQ(soundCalls().size(), 2);
    editor->setSelection(0, 5);
    // Emptied first, so that the check below cannot pass on something copied earlier.
    QApplication::clipboard()->clear();
    QTest::keyClick(keys(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("fixed"));
    EXPECT_FALSE(editor->isEditOperationEnabled(3));
    s3SetUseBeepError(beeps);
}

TEST_F(EditorWinTest, AppendingTheModifiedSnapshotAndTheGotoStep)
{
    editor->setModified(false);
    // The flag adds a line end behind the piece: "a\n" and then "b" give three characters. Unlike
    // s3Editor, this editor shows the text at once, without waiting for a batch.
    editor->appendText(QStringLiteral("a"), true);
    editor->appendText(QStringLiteral("b"), false);
    EXPECT_EQ(editor->text(), s3String("a\nb"));
    EXPECT_EQ(editor->selectionStart(), 3) << "the caret is at the end";
    EXPECT_TRUE(editor->isModified());
    editor->setModified(false);
    EXPECT_FALSE(editor->isModified());
    // The mark set by hand has to hold although the text equals the one remembered by the call
    // with false.
    editor->setModified(true);
    EXPECT_TRUE(editor->isModified()) << "marked modified with the same text";

    s3String error;
    EXPECT_TRUE(editor->gotoLine(0, error)) << "line 0: the start of the caret's line";
    // The caret was at 3, in the second line, which starts at 2 behind "a" and the line end.
    EXPECT_EQ(editor->selectionStart(), 2);
    EXPECT_TRUE(editor->gotoLine(1, error));
    EXPECT_EQ(editor->selectionStart(), 0);
    // The text has two lines, so 3 is refused: the message names 2 as the last line and the caret
    // stays at 0.
    EXPECT_FALSE(editor->gotoLine(3, error));
    EXPECT_EQ(error, s3GetMessageText(4573).arg(2));
    EXPECT_EQ(editor->selectionStart(), 0);
}

TEST_F(EditorWinTest, ParagraphsAreJoinedAndBrokenAtTheMargin)
{
    editor->setRightMargin(12);
    editor->setText(QStringLiteral("one  two\n  three four five-six seven\n\nnext"));
    editor->setCaret(0);
    editor->wrapParagraph();
    // Double blanks, the indent and the old line end shrink to single blanks before the text is
    // broken again. "one two three" would have 13 characters and exceed 12, so "three" moves down;
    // "three four five-" would not fit either, and "five-six seven" has 14.
    EXPECT_EQ(editor->text(), s3String("one two\nthree four\nfive-six\nseven\n\nnext"));
    // The caret ends at the start of the next paragraph, 35 characters in, behind the blank line.
    EXPECT_EQ(editor->selectionStart(), int(QStringLiteral("one two\nthree four\nfive-six\nseven\n\n").size()));
}

TEST_F(EditorWinTest, TheFindAndReplaceDialogsFindBothWaysAndReplaceAllOnce)
{
    editor->setText(QStringLiteral("cat dog cat bird cat"));
    editor->setCaret(9);
    // No search text yet: Find Next opens the find dialog.
    editor->findNext();
    ASSERT_TRUE(editor->findDialog());
    EXPECT_FALSE(editor->findDialogIsReplace());
    editor->closeFindDialog();

    // Opening the dialog takes the selection as the search text, so no typing is needed here.
    editor->setSelection(0, 3);
    editor->showFindDialog(false);
    EXPECT_EQ(editor->findText(), s3String("cat"));
    editor->closeFindDialog();
    // The selection covers the first "cat", and the search goes on behind it. The matches start at
    // 0, 8 and 17, so this one finds 8.
    editor->findNext();
    EXPECT_EQ(editor->getSelectionText(), s3String("cat"));
    EXPECT_EQ(editor->selectionStart(), 8);
    editor->findNext();
    EXPECT_EQ(editor->selectionStart(), 17);
    editor->findNext();
    EXPECT_EQ(editor->selectionStart(), 0) << "down past the last one wraps to the first";
    editor->findPrevious();
    EXPECT_EQ(editor->selectionStart(), 17) << "up before the first one wraps to the last";
    editor->findPrevious();
    EXPECT_EQ(editor->selectionStart(), 8) << "the previous one, not the selected one";

    // Replace all from the middle, with a replacement that holds the search text.
    editor->setCaret(5);
    editor->showFindDialog(true);
    ASSERT_TRUE(editor->findDialogIsReplace());
    HWND dialog = editor->findDialog();
    // The focus has to be in the replacement field before the keys are sent; the search text is
    // still the "cat" from before.
    SetFocus(GetDlgItem(dialog, FR_ID_REPLACEWITH));
    QTest::keyClicks(QControlFromWindow(GetDlgItem(dialog, FR_ID_REPLACEWITH)), QStringLiteral("cats"));
    QTest::mouseClick(QControlFromWindow(GetDlgItem(dialog, FR_ID_REPLACEALL)), Qt::LeftButton);
    EXPECT_EQ(editor->text(), s3String("cats dog cats bird cats"));
    // Replacing starts at the caret, runs down through the second and third "cat" and wraps to the
    // first. The last "cats" inserted therefore begins at 0, and the caret stands at 4 behind it.
    EXPECT_EQ(editor->selectionStart(), 4) << "the caret after the last replacement made";
    QTest::mouseClick(QControlFromWindow(GetDlgItem(dialog, IDCANCEL)), Qt::LeftButton);
    EXPECT_FALSE(editor->findDialog()) << "the closed dialog is forgotten";
}

TEST_F(EditorWinTest, TheEditorShowsItsTextAsAClerkSeesIt)
{
    editor->appendText(QStringLiteral("Delivery note 4711"), true);
    editor->appendText(QStringLiteral("Please deliver to the side entrance between 8:00 and 12:00."), true);
    // Selects the eight letters of "Delivery", which the dialog opened next takes over as its
    // search text, as checked at the end.
    editor->setSelection(0, 8);
    editor->showFindDialog(true);
    // Lets the windows handle their pending paint events before the picture is taken.
    QApplication::processEvents();
    const QImage shot = shownWidget(frame)->window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString shots = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    // Pictures are saved only when the variable names a folder. Otherwise the test still checks
    // that a picture can be taken and that the dialog has its search text.
    if (!shots.isEmpty()) {
        shot.save(QDir(shots).filePath(QStringLiteral("editor.native.png")));
        if (QWidget* dialog = QWidgetFromWindow(editor->findDialog()))
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("replace.native.png")));
    }
    EXPECT_EQ(editor->findText(), s3String("Delivery"));
}

TEST_F(EditorWinTest, DeleteWithoutSelectionIsTheEditorsEvenWhenTheWindowHasItAsShortcut)
{
    auto* top = new s3Menu(frame);
    frame->setWindowMenu(top);
    s3ChildInfo record;
    record.m_name = s3String("TOP");
    record.m_eventModel = model;
    // The record is used twice: first for the menu itself, then with a new name for the item that
    // carries the DELETE shortcut.
    top->setChildInfo(record, nullptr);
    record.m_name = s3String("Loeschen");
    top->addItem(record, s3String("Löschen"), {QStringLiteral("DELETE")}, s3String());
    type(QStringLiteral("abc"));
    QTest::keyClick(keys(), Qt::Key_Home);
    QTest::keyClick(keys(), Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "bc");
    // No menu event may arrive: the key deleted the "a" behind the caret and did not set off the
    // shortcut. On failure the events received are printed.
    EXPECT_TRUE(model->events.isEmpty()) << model->events.join(' ').toStdString();
    // With a selection the key is the window's shortcut.
    editor->performEditOperation(5);
    QTest::keyClick(keys(), Qt::Key_Delete);
    // The event carries the name from the item's record, "Loeschen", and not the label shown in
    // the menu.
    EXPECT_EQ(model->events, QStringList({"Menu:Loeschen"}));
}
