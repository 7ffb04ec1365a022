// The find-and-replace bar's edges, driven by real keys and clicks: the web
// view's slim choice of options, the Tab cycle over the visible rows, Escape
// only without modifiers, the order of its signals when an option changes
// under highlighting, and the replace row growing the bar at once. With them
// the editor's highlighter and replacer at their own edges.
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editortexthighlighter.h"
#include "widget/edit/s3editortextreplacer.h"
#include "widget/edit/s3findreplacebar.h"

#include "../../../support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window with a plain text edit in its centre and the bar docked below, so keys, clicks and
// focus changes run through real widgets. The window is a member and owns both widgets through
// Qt's parent chain, so the two raw pointers are never deleted here.
struct BarWindow
{
    explicit BarWindow(int options)
    {
        window.resize(640, 360);
        edit = new QPlainTextEdit(&window);
        window.setCentralWidget(edit);
        // The options decide which controls the bar offers. A null result is let through, so that
        // a test can report it with an assertion.
        bar = s3FindReplaceBar::create(&window, edit, options);
        if (bar != nullptr)
            window.addDockWidget(Qt::BottomDockWidgetArea, bar);
        window.show();
        // Focus belongs to the active window. Without this, focusWidget() could stay null however
        // the bar moves the focus.
        QApplication::setActiveWindow(&window);
    }
    template <class W>
    W* child(const char* name) const
    {
        // Finds hidden children as well, which lets a test ask whether a control is invisible. A
        // wrong name or type yields null, and the bar itself must not be null.
        return bar->findChild<W*>(QString::fromLatin1(name));
    }
    // The answer is application-wide, not limited to this window. With two BarWindows alive it
    // speaks for the one activated last.
    QWidget* focused() const { return QApplication::focusWidget(); }

    QMainWindow window;
    QPlainTextEdit* edit = nullptr;
    s3FindReplaceBar* bar = nullptr;
};

} // namespace

TEST(FindReplaceBar, TheWebViewsChoiceShowsOnlyMatchCaseAndTabWrapsOverTheVisibleRows)
{
    BarWindow slim(s3FindReplaceBar::MatchCase);
    ASSERT_NE(slim.bar, nullptr);
    slim.bar->showFind(s3String("Preis"));
    // A child counts as visible only when its ancestors are too, so the checks on single controls
    // mean nothing before the bar itself is shown.
    ASSERT_TRUE(waitFor([&] { return slim.bar->isVisible(); }));
    EXPECT_TRUE(slim.child<QCheckBox>("findReplaceBar_checkBoxMatchCase")->isVisible());
    EXPECT_FALSE(slim.child<QCheckBox>("findReplaceBar_checkBoxMatchWholeWord")->isVisible());
    EXPECT_FALSE(slim.child<QToolButton>("findReplaceBar_buttonHighlightAll")->isVisible());
    EXPECT_FALSE(slim.child<QLineEdit>("findReplaceBar_editReplace")->isVisible()) << "find mode";
    EXPECT_EQ(slim.focused(), slim.child<QLineEdit>("findReplaceBar_editFind"));
    // The text handed to showFind is selected in the field, so the next key typed replaces it.
    EXPECT_EQ(slim.child<QLineEdit>("findReplaceBar_editFind")->selectedText(), QStringLiteral("Preis"));

    // All options, find mode: the whole-word box is the last control of the visible row.
    BarWindow full(s3FindReplaceBar::MatchCase | s3FindReplaceBar::WholeWord | s3FindReplaceBar::HighlightAll);
    full.bar->showFind(s3String("x"));
    ASSERT_TRUE(waitFor([&] { return full.bar->isVisible(); }));
    auto* last = full.child<QCheckBox>("findReplaceBar_checkBoxMatchWholeWord");
    auto* close = full.child<QToolButton>("findReplaceBar_buttonClose");
    // Starting on the last control makes a single Tab enough to reach the wrap.
    last->setFocus();
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(full.focused(), close) << "Tab from the last control wraps to the close button";
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so both are sent.
    QTest::keyClick(close, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(full.focused(), last) << "Backtab from the close button wraps to the last control";

    // The replace row of a visible bar comes at once and the bar grows to hold it.
    const int findHeight = full.bar->sizeHint().height();
    // No wait follows: the bar is already visible, so the row has to be there when the call
    // returns.
    full.bar->showReplace(s3String("x"));
    EXPECT_TRUE(full.child<QLineEdit>("findReplaceBar_editReplace")->isVisible());
    EXPECT_GT(full.bar->sizeHint().height(), findHeight);
    // The maximum height has to follow the hint when the mode changes. A limit left over from find
    // mode would cut off the replace row.
    EXPECT_EQ(full.bar->maximumHeight(), full.bar->sizeHint().height());
}

TEST(FindReplaceBar, EscapeWithAModifierStaysAndOptionChangesUnderHighlightingComeInOrder)
{
    BarWindow w(s3FindReplaceBar::MatchCase | s3FindReplaceBar::WholeWord | s3FindReplaceBar::HighlightAll);
    ASSERT_NE(w.bar, nullptr);
    // Both signals write into one list, since two separate lists could not show which came first.
    // An entry holds the signal's name, its text and its flags as a plain int.
    std::vector<std::pair<std::string, std::pair<QString, int>>> heard;
    QObject::connect(w.bar, &s3FindReplaceBar::highlightTextChanged, [&](const QString& t, QTextDocument::FindFlags f) {
        heard.push_back({"highlight", {t, int(f)}});
    });
    QObject::connect(w.bar, &s3FindReplaceBar::searchTextChanged, [&](const QString& t, QTextDocument::FindFlags f) {
        heard.push_back({"search", {t, int(f)}});
    });
    w.bar->showFind(s3String());
    ASSERT_TRUE(waitFor([&] { return w.bar->isVisible(); }));
    auto* find = w.child<QLineEdit>("findReplaceBar_editFind");
    // The text is typed rather than passed to showFind, so it reaches the bar as a user's input
    // would.
    QTest::keyClicks(find, QStringLiteral("Rabatt"));
    QTest::mouseClick(w.child<QToolButton>("findReplaceBar_buttonHighlightAll"), Qt::LeftButton);
    // Drops what showing, typing and switching on the highlighting emitted, leaving the click on
    // match case as the sole source of the next entries.
    heard.clear();
    QTest::mouseClick(w.child<QCheckBox>("findReplaceBar_checkBoxMatchCase"), Qt::LeftButton);
    const int caseFlag = int(QTextDocument::FindCaseSensitively);
    // Stops the test here unless exactly two entries came, as the lines below index both.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, "highlight");
    EXPECT_EQ(heard[1].first, "search");
    // Both signals must already carry the new state: the text "Rabatt" and case sensitivity alone,
    // since the whole-word box was never ticked.
    for (const auto& s : heard)
        EXPECT_EQ(s.second, std::make_pair(QStringLiteral("Rabatt"), caseFlag)) << s.first;

    QTest::keyClick(find, Qt::Key_Escape, Qt::ShiftModifier);
    // A key typed after it arrives after it: once it is in, the Escape was handled.
    QTest::keyClick(find, Qt::Key_X);
    ASSERT_TRUE(waitFor([&] { return find->text() == QLatin1String("Rabattx"); }));
    EXPECT_TRUE(w.bar->isVisible()) << "Escape with a modifier is not the bar's";
    // Takes the x back, so the field holds "Rabatt" again before the plain Escape.
    QTest::keyClick(find, Qt::Key_Backspace);
    heard.clear();
    QTest::keyClick(find, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return w.bar->isHidden(); }));
    ASSERT_FALSE(heard.empty());
    // Just the last entry counts, so earlier signals during hiding would not matter. The text is
    // empty, which the highlighter takes as the order to remove its marks, while the flags still
    // show match case ticked.
    EXPECT_EQ(heard.back(), std::make_pair(std::string("highlight"), std::make_pair(QString(), caseFlag)))
        << "hiding switches highlighting off";
    EXPECT_EQ(w.focused(), w.edit) << "the buddy has the focus back";
    w.bar->showFind(s3String("Rabatt"));
    ASSERT_TRUE(waitFor([&] { return w.bar->isVisible(); }));
    // Hiding resets the button itself, so the reopened bar does not claim a highlighting that is
    // gone.
    EXPECT_FALSE(w.child<QToolButton>("findReplaceBar_buttonHighlightAll")->isChecked());
}

TEST(EditorSearchMarks, FollowTheVisibleLinesAndTheReplacerKeepsToItsRules)
{
    // The window takes its model with it.
    auto* frame = new s3DocWindow(new s3EventModel, s3DocWindow::NormalWindow, 0, false);
    std::unique_ptr<s3DocWindow> owner(frame);
    // The frame and the editor are kept small on purpose: 200 lines cannot fit into 120 pixels, so
    // marks on visible lines and marks on the whole text give clearly different counts.
    frame->setFrameGeometry(QRect(100, 100, 420, 200));
    auto* editor = new s3Editor(frame, false, false);
    editor->setGeometry(QRect(0, 0, 400, 120));
    QString text;
    // The word stands once in each line, so the number of marks equals the number of marked lines,
    // and the number in the text equals the zero-based block number.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Zeile %1 Auftrag\n").arg(i);
    editor->setPlainText(text);
    frame->show();
    editor->show();
    // Which lines are visible is settled only once the editor is laid out and on screen, so the
    // marks are set after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    auto* marks = new s3EditorTextHighlighter(editor);
    marks->setHighlightText(QStringLiteral("Auftrag"), {});
    const int visible = editor->extraSelections().size();
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, 50) << "only the visible lines are marked";
    const int firstMarked = editor->extraSelections().first().cursor.blockNumber();

    // Scrolling by whole lines moves the marks along.
    editor->verticalScrollBar()->setValue(100);
    // The marks may follow the scroll bar with a delay, hence the wait instead of a direct check.
    ASSERT_TRUE(waitFor([&] { return editor->extraSelections().first().cursor.blockNumber() > firstMarked; }));
    // Scrolled to 100, the first mark is expected in block 100. The bound of 99 leaves one line of
    // slack at the upper edge.
    EXPECT_GE(editor->extraSelections().first().cursor.blockNumber(), 99);
    marks->setHighlightText(QString(), {});
    EXPECT_TRUE(editor->extraSelections().isEmpty()) << "an empty text removes every mark";

    editor->setPlainText(QStringLiteral("b aaa b"));
    auto& replacer = *new s3EditorTextReplacer(editor);
    // The new text leaves the cursor at position 0. Searching backwards from there meets none of
    // the three letters, so the call reports false and the text stays as it was.
    EXPECT_FALSE(replacer.replaceAll(s3String("a"), s3String("aa"), QTextDocument::FindBackward))
        << "backwards from the start finds nothing";
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b aaa b"));
    // A selection that is no occurrence: the first replace only selects the next one.
    QTextCursor c = editor->textCursor();
    c.setPosition(0);
    // Keeping the anchor at 0 selects the leading "b", which does not match the search text "aaa".
    c.setPosition(1, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // True here means that an occurrence was found, not that text was replaced: the selection
    // moves from "b" to "aaa" and the document is unchanged.
    EXPECT_TRUE(replacer.replace(s3String("aaa"), s3String("x"), {}));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b aaa b"));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("aaa"));
    // Three letters become six. The inserted "aa" contains the search text itself, so the search
    // has to go on behind each replacement; otherwise it would never end.
    EXPECT_TRUE(replacer.replaceAll(s3String("a"), s3String("aa"), {}));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b aaaaaa b"));
    // A single undo takes back all three replacements, so they have to be grouped into one edit.
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("b aaa b")) << "one undo step";
}
