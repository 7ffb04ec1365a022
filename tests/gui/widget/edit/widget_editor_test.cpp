// The Qt text editor: its files byte for byte, appends from other threads,
// typing at the margin, paragraphs and tab stops, the status line, the goto
// step, finding, the find-and-replace bar with its highlighting, replacing,
// and a 50 MB file from open to save.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "frame/s3statuslineinterface.h"
#include "model/s3eventmodel.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorfile.h"
#include "widget/edit/s3findreplacebar.h"

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. The comparisons
// below expect at least the mark, so a file that was not written still fails them.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the open succeeds and the write takes the full size. The QFile closes as the function
// returns, so the bytes can be read back by name straight afterwards.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// A status line that keeps what its window writes into each item.
class RecordingStatusLine : public QObject, public s3StatusLineInterface
{
public:
    // A later text for the same item replaces the earlier one, so a test sees what the item shows
    // now and not how it got there.
    void setStatusText(int item, const s3String& text) override { texts[item] = text; }
    void setStatusPixmap(int, const s3Pixmap&) override {}
    void setStatusLineColors(const QColor&, const QColor&) override {}
    void setStatusItemColors(int, const QColor&, const QColor&) override {}
    QObject* statusLineObject() override { return this; }
    // Keyed by item number. An item that was not written has no entry, and value() then gives a
    // default-constructed string instead of failing.
    QMap<int, s3String> texts;
};

namespace {

// Builds a shown, active window with a focused editor for each test, so that key clicks and focus
// checks work as they do for a user. Files go into a temporary directory that is removed with the
// fixture.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new s3EventModel;
        frame = new s3DocWindow(model, s3DocWindow::NormalWindow, 0, false);
        // Set before the editor is created, so that whatever the editor writes while it is being
        // built is recorded too.
        frame->setStatusLine(&status);
        frame->setFrameGeometry(QRect(100, 100, 600, 400));
        editor = new s3Editor(frame, false, false);
        editor->setGeometry(QRect(0, 0, 600, 300));
        frame->show();
        editor->show();
        // Qt hands keyboard focus to a widget in the active window. Without this step the setFocus
        // below might not take effect and hasFocus() could stay false.
        QApplication::setActiveWindow(frame);
        editor->setFocus(Qt::OtherFocusReason);
    }
    // TearDown runs before the fixture's members are destroyed, so the status line the frame
    // points to is still alive while the frame goes.
    void TearDown() override { delete frame; }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    RecordingStatusLine status;
    s3EventModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    s3Editor* editor = nullptr;
};

} // namespace

TEST(EditorFiles, WritesUtf16WithMarkAndCrLfAndReadsEveryMarkAndThe8BitPage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    struct Written
    {
        const char* text;
        const char* bytes;
    };
    // A line end is added at the end only when the text lacks one: "x" and "x\n" give the same
    // eight bytes, and "a\nb" gets its second line end. The empty text is the exception, as it
    // becomes the mark alone.
    const Written written[] = {
        {"x", "ff fe 78 00 0d 00 0a 00"},
        {"x\n", "ff fe 78 00 0d 00 0a 00"},
        {"", "ff fe"},
        {"a\nb", "ff fe 61 00 0d 00 0a 00 62 00 0d 00 0a 00"},
    };
    for (const Written& w : written) {
        SCOPED_TRACE(w.text);
        s3String error;
        // The same path is written in each pass. The third case puts two bytes where the second
        // left eight, so a writer that failed to truncate would be caught here.
        ASSERT_TRUE(s3Editor::writeContentToFile(file, QString::fromUtf8(w.text), error)) << qPrintable(error);
        EXPECT_EQ(readAll(file), fromHex(w.bytes));
    }
    struct Read
    {
        const char* what;
        const char* bytes;
        QString text;
    };
    // The last two rows start with the same four bytes as the UTF-32LE row and must still be read
    // as UTF-16, because the editor writes such files itself. The last row is also eight bytes
    // long like the UTF-32LE one, so neither the start nor the length is enough to tell them
    // apart. The CR rows show that a run of CRs is dropped only when a LF follows directly; the
    // two at the end of the text stay.
    const Read read[] = {
        {"UTF-8 with its mark", "ef bb bf 61 c3 a4 0d 0a 62", QStringLiteral("a\u00e4\nb")},
        {"UTF-16LE with its mark", "ff fe 61 00 0d 01 0d 00 0a 00", QStringLiteral("a\u010d\n")},
        {"UTF-16BE with its mark", "fe ff 00 61 01 0d", QStringLiteral("a\u010d")},
        {"UTF-32LE with its mark", "ff fe 00 00 61 00 00 00", QStringLiteral("a")},
        {"Windows-1252 without a mark", "e4 80 0d 0a 9c", QStringLiteral("\u00e4\u20ac\n\u0153")},
        {"a lone CR stays", "61 0d 62", QStringLiteral("a\rb")},
        {"CRs before a LF go with it", "61 0d 0d 0a 62 0d 0d", QStringLiteral("a\nb\r\r")},
        {"the editor's own file of a text that begins with U+0000", "ff fe 00 00 61 00 0d 00 0a 00",
         QStringLiteral("%1a\n").arg(QChar(0))},
        {"the same of a text that ends with U+0000", "ff fe 00 00 0d 00 0a 00", QStringLiteral("%1\n").arg(QChar(0))},
    };
    for (const Read& r : read) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(writeAll(file, fromHex(r.bytes)));
        s3String error;
        // The text is the return value, so a failure shows in the error string: an empty text
        // alone could also come from an empty file.
        EXPECT_EQ(s3Editor::readContentFromFile(file, error), s3String(r.text));
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    }
}

TEST_F(EditorTest, AFileThatIsMissingUnwritableOrNoTextLeavesTheTypedTextAndSaysWhy)
{
    editor->setText(QStringLiteral("typed by the user"));
    struct Case
    {
        const char* what;
        QString file;
        bool write;
    };
    // The file has to exist before the loop, or its case would fail for being missing and not for
    // what it holds.
    ASSERT_TRUE(writeAll(path("binary.dat"), fromHex("50 4b 03 04 00 00 14 00")));
    // The two write cases fail for different reasons: the writer creates no missing folder for
    // "gone/new.txt", and dir.path() names an existing folder that cannot be opened as a file.
    const Case cases[] = {
        {"a file that is gone", path("gone.txt"), false},
        {"a file that holds no text", path("binary.dat"), false},
        {"a folder that is gone", path("gone/new.txt"), true},
        {"a folder in place of the file", dir.path(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the checks
        // of a later one.
        s3String error;
        const bool ok = c.write ? editor->writeFile(c.file, error) : editor->readFile(c.file, false, error);
        EXPECT_FALSE(ok);
        // The message has two parts: text 7040 with the file name filled in, then the reason after
        // a line break. Only the first part is compared exactly, as the reason differs from case
        // to case.
        EXPECT_TRUE(error.startsWith(s3GetMessageText(7040).arg(c.file))) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1Char('\n'))) << "the reason follows on a line of its own";
        EXPECT_EQ(editor->text(), s3String("typed by the user"));
    }
    // An empty name reads as an empty text, and writes nothing.
    s3String error;
    EXPECT_TRUE(editor->readFile(s3String(), true, error));
    // Fails without a message, so a caller has to look at the return value; an empty error does
    // not mean that something was written.
    EXPECT_FALSE(editor->writeFile(s3String(), error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(EditorTest, AppendedTextArrivesInOneBatchFromAnyThreadWithTheCursorAtTheEnd)
{
    editor->setText(QStringLiteral("start"));
    // The cursor is put inside "start", after "st". Text inserted at the cursor would then give a
    // different result from text appended at the end, and the final atEnd() check proves that the
    // cursor was moved.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(2);
    editor->setTextCursor(cursor);
    int inserts = 0;
    // Connected after setText, so the starting text is not counted. Changes that add no characters
    // are left out, which makes the counter one of insertions.
    QObject::connect(editor->document(), &QTextDocument::contentsChange, editor,
                     [&inserts](int, int, int added) { inserts += added > 0 ? 1 : 0; });
    // From a thread without an event loop of its own, then from this one.
    std::thread other([this] {
        editor->appendText(s3String("a"), true);
        editor->appendText(s3String("b"), false);
    });
    // Joining before the next append fixes the order of the three pieces as a, b, c; without it
    // "c" could get in front of the others.
    other.join();
    editor->appendText(s3String("c"), true);
    EXPECT_EQ(editor->text(), s3String("start")) << "nothing before the batch is due";
    ASSERT_TRUE(waitFor([&] { return editor->text() != s3String("start"); }));
    // The flag puts a line end after the piece, not before it: "start" + "a\n" + "b" + "c\n". The
    // first piece therefore continues the line that was already there.
    EXPECT_EQ(editor->text(), s3String("starta\nbc\n"));
    EXPECT_EQ(inserts, 1) << "one insertion for the whole batch";
    EXPECT_TRUE(editor->textCursor().atEnd());
}

TEST(EditorText, LinesBreakAtTheMarginAfterTheLastWordAndLongWordsOnlyWhenClearlyTooLong)
{
    // U+2029 is the paragraph separator, which QTextCursor::insertText turns into a new block. In
    // the editor's text() the same break shows up as "\n".
    const QChar sep(0x2029);
    struct Case
    {
        const char* line;
        int margin;
        QString broken;
    };
    // With margin 10, "abcd efghij" has 11 characters and breaks after its blank, which stays on
    // the first line. Sixteen letters without a blank reach margin + 5 and are cut at exactly 10,
    // leaving six. In "ab cd ef gh   " the break falls in front of the trailing blanks and not
    // before "gh", so the first line keeps 11 characters, one more than the margin. A margin of 0
    // switches breaking off.
    const Case cases[] = {
        {"abcd efghij", 10, QStringLiteral("abcd ") + sep + QStringLiteral("efghij")},
        {"abcdefghijklmnop", 10, QStringLiteral("abcdefghij") + sep + QStringLiteral("klmnop")},
        {"abcdefghijklmn", 10, QStringLiteral("abcdefghijklmn")}, // 14 letters: fewer than margin + 5
        {"abcdefghijk", 10, QStringLiteral("abcdefghijk")},
        {"abcdefghij ", 10, QStringLiteral("abcdefghij ") + sep},
        {"ab cd ef gh   ", 10, QStringLiteral("ab cd ef gh") + sep + QStringLiteral("   ")},
        {"short", 10, QStringLiteral("short")},
        {"any long line at all", 0, QStringLiteral("any long line at all")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(s3Editor::breakLine(QString::fromLatin1(c.line), c.margin), s3String(c.broken));
    }
}

TEST_F(EditorTest, TypingAtTheMarginTabsAndTheInsertKeyWorkAsAnEditorShould)
{
    // The setter ignores 0 and negative values and keeps the 10 set before, although breakLine
    // itself accepts 0.
    editor->setRightMargin(10);
    editor->setRightMargin(0);
    editor->setRightMargin(-5);
    EXPECT_EQ(editor->rightMargin(), 10);
    editor->setText(QStringLiteral("abcd efghij"));
    editor->moveCursor(QTextCursor::End);
    // The text set above is already 11 characters long and is not broken by setText; the typed
    // character sets off the break, which moves the whole last word down.
    QTest::keyClick(editor, Qt::Key_K);
    EXPECT_EQ(editor->text(), s3String("abcd \nefghijk"));

    editor->setText(QStringLiteral("abcde"));
    editor->moveCursor(QTextCursor::End);
    // Tab inserts blanks up to the next multiple of eight: 8 - 5 = 3 from column 5, then a full
    // eight from column 8. The line ends at 16, past the margin of 10, and stays whole, so Tab
    // does not break lines.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), s3String("abcde   ")) << "column 5: three blanks";
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), s3String("abcde           ")) << "column 8: eight blanks";

    // Item 7 shows the typing mode. It starts with text 4571, the Insert key switches it to 4572
    // and back, and read-only replaces both with 4570 at once, without waiting for a key.
    EXPECT_EQ(status.texts.value(7), s3GetMessageText(4571));
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(status.texts.value(7), s3GetMessageText(4572));
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(status.texts.value(7), s3GetMessageText(4571));
    // Line and column are shown counted from 1: the cursor stands behind 16 characters, so the
    // column reads 17.
    EXPECT_EQ(status.texts.value(6), s3GetMessageText(4569).arg(1).arg(17));
    editor->setReadOnly(true);
    EXPECT_EQ(status.texts.value(7), s3GetMessageText(4570));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->text(), s3String("abcde           ")) << "a read-only editor takes no Tab";
}

TEST_F(EditorTest, AParagraphIsWrappedAtTheMarginAndStaysApartFromTheNext)
{
    editor->setRightMargin(12);
    editor->setText(QStringLiteral("one two three four five\nsix seven\n\nnext paragraph"));
    editor->moveCursor(QTextCursor::Start);
    editor->wrapParagraph();
    const QStringList lines = QString(editor->text()).split(QLatin1Char('\n'));
    // The least possible result is two wrapped lines, the blank line and the next paragraph. The
    // check also protects the indexing below from a text that was not split.
    ASSERT_GE(lines.size(), 4);
    // The first empty line marks the end of the wrapped paragraph; it must survive, or the two
    // paragraphs would run together.
    const int blank = lines.indexOf(QString());
    ASSERT_GT(blank, 1);
    // Joining the lines with one blank compares the words and their order without fixing where the
    // breaks fall. A blank left at a line's end or start would show as a double blank.
    EXPECT_EQ(lines.mid(0, blank).join(QLatin1Char(' ')), QStringLiteral("one two three four five six seven"));
    for (int i = 0; i < blank; ++i)
        EXPECT_FALSE(lines[i].endsWith(QLatin1Char(' '))) << qPrintable(lines[i]);
    EXPECT_EQ(lines.mid(blank + 1).join(QLatin1Char('\n')), QStringLiteral("next paragraph"));
    // Wrapping moves the cursor on to the paragraph behind the one it wrapped.
    EXPECT_EQ(editor->textCursor().block().text(), QStringLiteral("next paragraph"));
}

TEST_F(EditorTest, GotoLineMovesOrExplainsAndItsDialogEndIsTakenByTheEditor)
{
    QStringList lines;
    for (int i = 1; i <= 25; ++i)
        lines << QStringLiteral("line %1").arg(i);
    editor->setText(lines.join(QLatin1Char('\n')));
    s3String error;
    EXPECT_TRUE(editor->gotoLine(3, error));
    EXPECT_EQ(editor->currentLine(), 2);
    // The numbers just outside 1 to 25. A refused jump leaves the cursor where it was, and the
    // message names the last valid line.
    for (int bad : {0, 26}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(editor->gotoLine(bad, error));
        EXPECT_EQ(error, s3GetMessageText(4573).arg(25));
        EXPECT_EQ(editor->currentLine(), 2);
    }

    // The dialog opens with the editor's values through the dialogs' opener.
    struct Opened
    {
        s3String name, title, prompt, text;
        int max = 0;
        int count = 0;
    };
    // The opener below is a lambda without captures, so it can reach this record only because it
    // has static storage. For the same reason the record is reset before use: it would outlive a
    // repeated run of the test.
    static Opened opened;
    opened = Opened();
    const auto old = s3SetReadStringDialogOpener(
        [](s3EventModel*, const s3String& name, const s3String& title, const s3String& prompt, const s3String& text, int max) {
            // The new count is worked out from the old record before the assignment replaces it,
            // so calls are counted although all other fields are overwritten.
            opened = Opened{name, title, prompt, text, max, opened.count + 1};
        });
    editor->showGotoDialog();
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(opened.name, s3String("s3EditorGotoDialog"));
    EXPECT_EQ(opened.title, s3GetMessageText(4559));
    EXPECT_EQ(opened.prompt, s3GetMessageText(4558).arg(25));
    // The proposed line is the current one counted from 1: the cursor is still on index 2 after
    // the refused jumps.
    EXPECT_EQ(opened.text, s3String("3"));
    EXPECT_EQ(opened.max, 10);
    editor->setText(QStringLiteral("one line"));
    editor->showGotoDialog();
    EXPECT_EQ(opened.count, 1) << "a text of one line has nowhere to go";
    // The opener is shared outside this test, so the previous one has to go back before later
    // tests open the dialog.
    s3SetReadStringDialogOpener(old);
    EXPECT_FALSE(editor->modalEnd(nullptr));
}

TEST_F(EditorTest, FindWrapsAroundInBothDirections)
{
    editor->setText(QStringLiteral("alpha beta\nalpha gamma\nalpha"));
    struct Step
    {
        QTextDocument::FindFlags flags;
        int line;
        int column;
    };
    // From the start: down through all three, then around.
    editor->moveCursor(QTextCursor::Start);
    const Step down[] = {{{}, 0, 5}, {{}, 1, 5}, {{}, 2, 5}, {{}, 0, 5}};
    for (const Step& s : down) {
        ASSERT_TRUE(editor->find(s3String("alpha"), s.flags));
        EXPECT_EQ(editor->currentLine(), s.line);
        EXPECT_EQ(editor->currentColumn(), s.column);
    }
    // Backwards from the very start wraps to the last one.
    editor->moveCursor(QTextCursor::Start);
    ASSERT_TRUE(editor->find(s3String("alpha"), QTextDocument::FindBackward));
    EXPECT_EQ(editor->currentLine(), 2);
    // A missing word ends the search after going around, and an empty search text finds nothing
    // instead of matching everywhere.
    EXPECT_FALSE(editor->find(s3String("delta"), {}));
    EXPECT_FALSE(editor->find(s3String(), {}));
}

TEST_F(EditorTest, TheBarShowsItsOptionsSearchesOnReturnAndHighlightsUntilItHides)
{
    editor->setText(QStringLiteral("one two one three one"));
    editor->showFindReplaceBar(false);
    s3FindReplaceBar* bar = editor->findReplaceBar();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
    // The tests reach the bar's widgets by object name, so renaming one breaks the lookups here
    // and in the replace tests.
    for (const char* name : {"findReplaceBar_buttonClose", "findReplaceBar_editFind", "findReplaceBar_buttonNext",
                             "findReplaceBar_buttonPrevious", "findReplaceBar_buttonHighlightAll",
                             "findReplaceBar_checkBoxMatchCase", "findReplaceBar_checkBoxMatchWholeWord",
                             "findReplaceBar_editReplace", "findReplaceBar_buttonReplace", "findReplaceBar_buttonReplaceAll"})
        EXPECT_TRUE(bar->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    auto* edit = bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editFind"));
    auto* replaceField = bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editReplace"));
    auto* highlight = bar->findChild<QToolButton*>(QStringLiteral("findReplaceBar_buttonHighlightAll"));
    // isHidden() asks whether the field itself was hidden, so the answer does not depend on
    // whether its parent is on screen yet.
    EXPECT_TRUE(replaceField->isHidden()) << "find mode";

    // The spy is in place before the first key, so a search started by typing alone would raise
    // the count above one as well.
    QSignalSpy finds(bar, &s3FindReplaceBar::find);
    QTest::keyClicks(edit, QStringLiteral("one"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(finds.count(), 1) << "Return searches once";
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("one"));

    QTest::mouseClick(highlight, Qt::LeftButton);
    // One extra selection for each "one" in the text, the selected match included.
    EXPECT_EQ(editor->extraSelections().size(), 3);
    editor->showFindReplaceBar(true);
    EXPECT_FALSE(replaceField->isHidden()) << "replace mode at once, without sliding";
    QTest::keyClick(edit, Qt::Key_Escape);
    // Hiding may take a moment after Escape, so the checks that depend on it wait for the bar to
    // be gone.
    ASSERT_TRUE(waitFor([&] { return bar->isHidden(); }));
    EXPECT_TRUE(editor->extraSelections().isEmpty()) << "hiding switches highlighting off";
    EXPECT_FALSE(highlight->isChecked());
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(EditorTest, ReplaceSelectsFirstThenReplacesAndReplaceAllIsOneUndoStep)
{
    editor->setText(QStringLiteral("aaa x a"));
    editor->moveCursor(QTextCursor::Start);
    editor->showFindReplaceBar(true);
    s3FindReplaceBar* bar = editor->findReplaceBar();
    ASSERT_TRUE(bar);
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editFind"))->setText(QStringLiteral("x"));
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editReplace"))->setText(QStringLiteral("yy"));
    auto* replace = bar->findChild<QToolButton*>(QStringLiteral("findReplaceBar_buttonReplace"));
    // Nothing is selected yet, so this press has no match to replace and goes to the next one. The
    // second press finds the match selected and replaces it.
    QTest::mouseClick(replace, Qt::LeftButton);
    EXPECT_EQ(editor->text(), s3String("aaa x a")) << "the first press selects";
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("x"));
    QTest::mouseClick(replace, Qt::LeftButton);
    EXPECT_EQ(editor->text(), s3String("aaa yy a"));

    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editFind"))->setText(QStringLiteral("a"));
    // The replacement contains the search text, so inserted text must not be searched again: three
    // letters become six and the single one becomes two.
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editReplace"))->setText(QStringLiteral("aa"));
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("findReplaceBar_buttonReplaceAll")), Qt::LeftButton);
    EXPECT_EQ(editor->text(), s3String("aaaaaa yy aa"));
    editor->undo();
    // One undo takes back the four replacements together but leaves "yy", which came from the
    // earlier single replace.
    EXPECT_EQ(editor->text(), s3String("aaa yy a"));

    // Nothing to replace: the information box (a trace line in automatic tests).
    glob::testFlags()->insert(199);
    // Rules out that the text below stays the same just because the editor refuses changes.
    EXPECT_FALSE(editor->isReadOnly());
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editFind"))->setText(QStringLiteral("zzz"));
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("findReplaceBar_buttonReplaceAll")), Qt::LeftButton);
    glob::testFlags()->remove(199);
    EXPECT_EQ(editor->text(), s3String("aaa yy a"));
}

TEST_F(EditorTest, AFiftyMegabyteFileOpensIsReplacedInOneStepAndIsSavedByteExact)
{
    // 50 MB in the editors' own format: lines of 64 characters, every 100th
    // with a word to replace.
    QString line = QStringLiteral("Kunde 4711 bestellt Artikel 0815 in der Menge 3 zum Preis 12,50");
    QString marked = QStringLiteral("Kunde 4711 ERSETZEN Artikel 0815 in der Menge 3 zum Preis 12,50");
    // Both lines have 63 characters, so a line takes 2 * (63 + 2) = 130 bytes in the file, with
    // two bytes for each character and for CR and LF. That gives 403298 lines; together with the
    // mark the file has 52428742 bytes.
    const int lines = 50 * 1024 * 1024 / (2 * (line.size() + 2));
    QString text;
    // Room for the characters and one LF per line, as the text in memory has no CR. Reserving it
    // once avoids growing the string over and over.
    text.reserve(lines * (line.size() + 1));
    for (int i = 0; i < lines; ++i) {
        text += (i % 100 == 0) ? marked : line;
        text += QLatin1Char('\n');
    }
    const QByteArray original = s3EncodeEditorText(text);
    ASSERT_GE(original.size(), 50 * 1000 * 1000);
    ASSERT_TRUE(writeAll(path("big.txt"), original));

    s3String error;
    ASSERT_TRUE(editor->readFile(path("big.txt"), false, error)) << qPrintable(error);
    // The text ends with a line end, which leaves one empty line behind the last full one.
    EXPECT_EQ(editor->lineCount(), lines + 1);
    ASSERT_TRUE(editor->writeFile(path("same.txt"), error));
    // Compared inside EXPECT_TRUE, so a failure does not print two arrays of 50 MB.
    EXPECT_TRUE(readAll(path("same.txt")) == original) << "saved unchanged, byte for byte";

    editor->moveCursor(QTextCursor::End);
    ASSERT_TRUE(editor->find(s3String("ERSETZEN"), QTextDocument::FindBackward));
    // Marked lines have indexes divisible by 100, so the last one is (403297 / 100) * 100 =
    // 403200.
    EXPECT_EQ(editor->currentLine(), ((lines - 1) / 100) * 100);

    editor->showFindReplaceBar(true);
    s3FindReplaceBar* bar = editor->findReplaceBar();
    ASSERT_TRUE(bar);
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editFind"))->setText(QStringLiteral("ERSETZEN"));
    bar->findChild<QLineEdit*>(QStringLiteral("findReplaceBar_editReplace"))->setText(QStringLiteral("ersetzt!"));
    QTest::mouseClick(bar->findChild<QToolButton*>(QStringLiteral("findReplaceBar_buttonReplaceAll")), Qt::LeftButton);
    ASSERT_TRUE(editor->writeFile(path("replaced.txt"), error));
    // QString::replace works in place, so it runs on a copy. The expected bytes come from the same
    // encoder as the original file, which leaves the replacing as the one thing compared.
    EXPECT_TRUE(readAll(path("replaced.txt")) == s3EncodeEditorText(QString(text).replace(QStringLiteral("ERSETZEN"), QStringLiteral("ersetzt!"))));
    editor->undo();
    ASSERT_TRUE(editor->writeFile(path("undone.txt"), error));
    EXPECT_TRUE(readAll(path("undone.txt")) == original) << "one undo step takes every replacement back";
}
