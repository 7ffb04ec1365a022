// Entry fields of both looks driven by real key events: typing, pasting and
// deleting at the length and line limits, read-only keys, the number sign,
// undo, the keypad's decimal key, and a multi-line value read as displayed.
#include "frame_support.h"

#include "model/s3eventmodel.h"
#include "widget/s3fieldtextwatch.h"
#include "s3globaloptions.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintextedit.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/edit/s3richtip.h"
#include "widget/s3widgetdataitem.h"

#include "../../../support/testsupport.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3themeconfig.h>

#include <platform/sound.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A controller whose screen forbids the number sign outside URL fields.
class NumberSignModel : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    // Only the number sign test calls this, before it makes its fields; the other tests run with
    // the model as constructed.
    void forbidNumberSign() { setNumberCharAllowed(false); }
};

// Runs each test once per look on a new frame and model. The helpers hide which class stands
// behind a field, so a test talks to s3EditInterface and asks native() only where the looks are
// meant to differ.
class EditFields : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // The old setting is read before it is overwritten, so TearDown can put it back. Beeps are
        // switched on because the tests count refusals by sound.
        m_beeps = s3UseBeepError();
        s3SetUseBeepError(true);
        clearSoundCalls();
        model = new NumberSignModel;
        frame = makeBoundFrame(GetParam(), model);
    }
    void TearDown() override
    {
        // The frame goes first, while the settings it ran under still hold. The decimal options
        // are global and the keypad test changes them, so they are switched off here for whatever
        // runs next.
        delete frame;
        s3SetUseBeepError(m_beeps);
        glob::globalOptions()->useDecimal2Comma = glob::globalOptions()->useDecimal2Point = false;
    }
    bool native() const { return GetParam() == Look::Native; }

    s3EditInterface* makeField(bool multiLine,
                               const s3EditFieldSpec& description = s3EditFieldSpec(),
                               QRect rect = QRect())
    {
        // A default-constructed QRect is null and stands for the usual place: 240 wide, 24 high
        // for a single line and 90 for several. Tests that show two fields at once pass their own
        // rectangle to keep them apart.
        if (rect.isNull())
            rect = multiLine ? QRect(10, 10, 240, 90) : QRect(10, 10, 240, 24);
        s3EditInterface* field;
        if (multiLine)
            field = native() ? static_cast<s3EditInterface*>(
                                   new s3PlainTextEditWin(frame, rect, description))
                             : new s3PlainTextEdit(frame, rect, description);
        else
            field = native()
                        ? static_cast<s3EditInterface*>(new s3LineEditWin(frame, rect, description))
                        : new s3LineEdit(frame, rect, description);
        field->widget()->show();
        return field;
    }
    // The widget that takes the keys: the native control or the Qt field.
    QWidget* keyTarget(s3EditInterface* field)
    {
        // Looked up anew on each call, and the tests set the focus before they send keys: a native
        // single-line field makes its edit control only when the focus arrives, so an earlier
        // lookup would miss it.
        s3IWidget* w = field->widget();
        return native() ? QControlFromWindow(hwndOf(w)) : w->qWidget();
    }
    // Keys in a small notation: plain characters are typed, {Name} presses a
    // key, with S- (Shift), C- (Ctrl) or KP (keypad) in front.
    void type(s3EditInterface* field, const QString& keys)
    {
        QWidget* target = keyTarget(field);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(target);
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i] != QLatin1Char('{')) {
                QTest::keyClick(target, keys[i].toLatin1());
                continue;
            }
            const int end = keys.indexOf(QLatin1Char('}'), i);
            // For "{S-Right}" at 0 the closing brace is at 8, so seven characters from 1 on give
            // "S-Right". The name must be cut before i moves to the brace, from where the loop
            // steps to the next key.
            QString name = keys.mid(i + 1, end - i - 1);
            i = end;
            Qt::KeyboardModifiers mods;
            // Prefixes may be combined in any order, as each round strips one. All are two
            // characters long, which is why one mid(2) serves them all. A new key name must not
            // begin with one of them, or it would be taken apart here.
            for (;;) {
                if (name.startsWith(QLatin1String("S-")))
                    mods |= Qt::ShiftModifier;
                else if (name.startsWith(QLatin1String("C-")))
                    mods |= Qt::ControlModifier;
                else if (name.startsWith(QLatin1String("KP")))
                    mods |= Qt::KeypadModifier;
                else
                    break;
                name = name.mid(2);
            }
            static const QHash<QString, Qt::Key> names = {
                {"Home", Qt::Key_Home},
                {"End", Qt::Key_End},
                {"Left", Qt::Key_Left},
                {"Right", Qt::Key_Right},
                {"Up", Qt::Key_Up},
                {"Down", Qt::Key_Down},
                {"Return", Qt::Key_Return},
                {"BS", Qt::Key_Backspace},
                {"Del", Qt::Key_Delete},
                {"Esc", Qt::Key_Escape},
                {"Period", Qt::Key_Period},
                {"v", Qt::Key_V},
                {"a", Qt::Key_A},
                {"c", Qt::Key_C},
                {"Ins", Qt::Key_Insert},
            };
            // A misspelt name stops the test here; without the check the lookup would return a
            // default key and the case would test something else.
            ASSERT_TRUE(names.contains(name)) << qPrintable(name);
            QTest::keyClick(target, names.value(name), mods);
        }
    }
    // Counts every sound recorded since the last clearSoundCalls, so a test clears after preparing
    // the field and just before the keys.
    static int beeps() { return soundCalls().size(); }
    s3String statusHint() const { return frame->statusHint(); }

    NumberSignModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    // The read-only edits the controller heard of.
    int readOnlyEdits() const { return int(model->events.filter(QRegularExpression("^ReadOnlyEdited:")).size()); }

private:
    bool m_beeps = false;
};

// One run of keys on a new field. keys uses the notation of type(), a maxLength of 0 means no
// limit, and beeps is the exact number expected, so a missing beep fails as well as an extra one.
struct KeyCase
{
    const char* what;
    int maxLength;
    const char* start;
    const char* clipboard;
    const char* keys;
    const char* expected;
    int beeps;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, EditFields, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(EditFields, ASingleLineFieldKeepsItsMaximumLengthWhileTypingPastingAndDeleting)
{
    // Trailing blanks count towards the limit but give way. "abc" with seven blanks is full at 10;
    // pasting "xy" behind the c costs two blanks and leaves "abcxy" with five. With the cursor at
    // the end no blank follows it, so the same paste is refused. A refused paste beeps once
    // however long it is, while refused typing beeps per key: "abcdefg" at limit 5 loses f and g
    // and beeps twice. A paste that fits in part is cut without a beep.
    const KeyCase cases[] = {
        {"typing stops at the maximum length with a beep", 5, "", "", "abcdefg", "abcde", 2},
        {"a selected character makes room", 5, "12345", "", "{Home}{S-Right}x", "x2345", 0},
        {"trailing blanks behind the cursor make room for a paste", 10, "abc       ", "xy", "{Home}{Right}{Right}{Right}{C-v}",
         "abcxy     ", 0},
        {"blanks before the cursor do not", 10, "abc       ", "xy", "{End}{C-v}", "abc       ", 1},
        {"a full field refuses a paste", 10, "abcdefghij", "xyz", "{End}{C-v}", "abcdefghij", 1},
        {"three selected letters take three pasted ones", 10, "abcdefghij", "xyz", "{Home}{S-Right}{S-Right}{S-Right}{C-v}",
         "xyzdefghij", 0},
        {"typing drops trailing blanks one by one", 4, "ab  ", "", "{End}{Left}{Left}cd", "abcd", 0},
        {"two clipboard lines arrive as one", 0, "", "one\r\ntwo\r\n", "{C-v}", "one;two", 0},
        {"a paste is cut to the maximum length", 4, "", "123456", "{C-v}", "1234", 0},
        {"Backspace and Delete work at the limit", 3, "abc", "", "{End}{BS}{Home}{Del}x", "xb", 0},
        {"Escape changes nothing", 0, "ab", "", "{Esc}", "ab", 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        s3EditInterface* field = makeField(false);
        field->setMaxLength(c.maxLength);
        field->setText(QString::fromUtf8(c.start));
        field->widget()->setFocus(Qt::MouseFocusReason);
        // Set even when the case has no clipboard text, so nothing is left over from the case
        // before.
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        // Cleared only now, so that sounds from setting the text or the focus do not count.
        clearSoundCalls();
        type(field, QString::fromUtf8(c.keys));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(beeps(), c.beeps);
        delete field->widget();
    }
}

TEST_P(EditFields, AMultiLineFieldKeepsItsLineLimitBeforeAndAfterKeysAndPastes)
{
    // maxLines of 0 means no limit. With semicolons set, a typed or pasted semicolon becomes a
    // line break and falls under the same limit as Return.
    struct Case
    {
        const char* what;
        int maxLines;
        bool semicolons;
        const char* start;
        const char* clipboard;
        const char* keys;
        const char* expected;
        int beeps;
    };
    // The first pasted line joins the line at the cursor, so a paste adds one line fewer than it
    // holds. At the end of "x\ny" with limit 4, three of five lines fit: 2 + 3 - 1 = 4. In the
    // middle nothing is cut: "ab\ncd" with three pasted lines would make 4 where 3 are allowed, so
    // the whole paste is taken back with a beep. An empty last line is given up first: "a\nb\n"
    // already counts as three, yet Return at the top succeeds and yields "\na\nb".
    const Case cases[] = {
        {"Return at the limit is refused", 3, false, "a\nb\nc", "", "{Home}{Return}", "a\nb\nc", 1},
        {"an empty last line makes room for it", 3, false, "a\nb\n", "", "{C-Home}{Return}", "\na\nb", 0},
        {"below the limit Return starts a line", 3, false, "a", "", "{End}{Return}b", "a\nb", 0},
        {"a typed semicolon starts a line", 0, true, "", "", "a;b", "a\nb", 0},
        {"at the limit a semicolon is refused like Return", 2, true, "a\nb", "", "{C-End};", "a\nb", 1},
        {"Shift+Return is an ordinary line break", 0, false, "", "", "a{S-Return}b", "a\nb", 0},
        {"a paste at the end keeps the lines still allowed", 4, false, "x\ny", "1\n2\n3\n4\n5", "{C-End}{C-v}",
         "x\ny1\n2\n3", 0},
        {"pasted semicolons start lines", 0, true, "", "1;2;3", "{C-v}", "1\n2\n3", 0},
        {"a paste in the middle that needs too many lines is undone", 3, false, "ab\ncd", "1\n2\n3", "{C-Home}{Right}{C-v}",
         "ab\ncd", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3EditInterface* field = makeField(true);
        field->setMaxLines(c.maxLines);
        field->setSemicolonMode(c.semicolons);
        field->setText(QString::fromUtf8(c.start));
        field->widget()->setFocus(Qt::MouseFocusReason);
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        clearSoundCalls();
        type(field, QString::fromUtf8(c.keys));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(beeps(), c.beeps);
        delete field->widget();
    }

    // A cut paste says so in the status line while the field has the focus.
    s3EditInterface* field = makeField(true);
    field->setMaxLines(4);
    field->setText(QStringLiteral("x\ny"));
    field->widget()->setFocus(Qt::MouseFocusReason);
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3\n4\n5"));
    type(field, QStringLiteral("{C-End}{C-v}"));
    // The hint names the five lines on the clipboard and the three that were kept.
    EXPECT_EQ(statusHint(), s3GetMessageText(5665).arg(5).arg(3));
}

TEST_P(EditFields, AMultiLineValueIsReadAsDisplayedAndTypingThatWrapsPastTheLimitIsTakenBack)
{
    s3EditInterface* field = makeField(true, s3EditFieldSpec(), QRect(10, 10, 120, 120));
    const QString paragraph = QStringLiteral("word word word word word word word word word word word word");
    field->setText(paragraph);
    // Lets pending layout work finish first, because the value read next depends on where the
    // display wraps.
    QApplication::processEvents();
    const QString value = field->text();
    const QStringList lines = value.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 1) << "the paragraph wraps at the field's width";
    for (const QString& line : lines)
        EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << qPrintable(line);
    // Each wrap replaces exactly one blank by a line break: the lines above carry no trailing
    // blank, and putting blanks back for the breaks restores the paragraph.
    EXPECT_EQ(QString(value).replace(QLatin1Char('\n'), QLatin1Char(' ')), paragraph);
    delete field->widget();

    // Two lines allowed, two filled: a word that wraps to a third is undone.
    field = makeField(true, s3EditFieldSpec(), QRect(10, 10, 120, 120));
    field->setMaxLines(2);
    field->setText(QStringLiteral("a\nb"));
    field->widget()->setFocus(Qt::MouseFocusReason);
    clearSoundCalls();
    // The m's have no blank to break at and soon fill the second line. How many fit depends on the
    // font, so the checks ask only for a first accepted m, no second line break and at least one
    // beep.
    type(field, QStringLiteral("{C-End}") + QString(60, QLatin1Char('m')));
    EXPECT_EQ(field->text().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(field->text().startsWith(QLatin1String("a\nbm")));
    EXPECT_GT(beeps(), 0);
}

TEST_P(EditFields, AReadOnlyFieldMovesAndCopiesButEveryEditingKeyIsReportedOnce)
{
    s3EditFieldSpec description;
    description.m_readOnly = true;
    s3EditInterface* field = makeField(false, description);
    field->setText(QStringLiteral("fixed"));
    field->widget()->setFocus(Qt::MouseFocusReason);
    // Emptied so that the text found after the copy below can only have come from this field.
    QApplication::clipboard()->clear();
    struct Case
    {
        const char* keys;
        int events;
    };
    // The cases share one field and build on each other: {S-Home} leaves a selection, so Delete
    // and Backspace later have something to remove and must still leave the text alone. Moving and
    // selecting report nothing.
    const Case cases[] = {
        {"{Home}{Right}{End}{Left}", 0},
        {"x", 1},
        {"{S-Home}", 0},
        {"{C-v}", 0},
        {"{Del}", 1},
        {"{BS}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Cleared per case, so the count belongs to these keys alone.
        model->events.clear();
        type(field, QString::fromUtf8(c.keys));
        EXPECT_EQ(field->text(), QStringLiteral("fixed"));
        EXPECT_EQ(readOnlyEdits(), c.events);
    }
    // Copying works in a read-only field.
    field->widget()->performEditOperation(5);
    type(field, QStringLiteral("{C-c}"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("fixed"));
    EXPECT_FALSE(field->widget()->isEditOperationEnabled(3)) << "no paste into a read-only field";
    EXPECT_TRUE(field->widget()->isEditOperationEnabled(2));
}

TEST_P(EditFields, TheNumberSignOnlyGoesIntoFieldsOfTheURLTypesWhereTheScreenForbidsIt)
{
    model->forbidNumberSign();
    // The loop variable hides the fixture's type(), hence the this-> in the call below.
    for (const char* type : {"", "URL0"}) {
        SCOPED_TRACE(type);
        s3EditInterface* field = makeField(false);
        s3ChildInfo child;
        child.m_name = QStringLiteral("F1");
        child.m_s3Item.m_s3ID = 7;
        child.m_s3Item.m_s3Type = QString::fromLatin1(type);
        child.m_eventModel = model;
        field->setChildInfo(child);
        field->widget()->setFocus(Qt::MouseFocusReason);
        QApplication::clipboard()->setText(QStringLiteral("#2"));
        clearSoundCalls();
        this->type(field, QStringLiteral("a#b{C-v}"));
        // An empty type is the ordinary field. There the typed sign vanishes but the pasted one
        // turns into a blank, so "a#b" followed by "#2" becomes "ab 2". The URL type keeps both
        // signs.
        const bool url = *type != 0;
        EXPECT_EQ(field->text(), url ? QStringLiteral("a#b#2") : QStringLiteral("ab 2"));
        EXPECT_EQ(beeps(), 0) << "a refused number sign makes no sound";
        EXPECT_EQ(field->widget()->name(), s3String("F1"));
        delete field->widget();
    }
}

TEST_P(EditFields, UndoGoesBackToTheValueTakenOverWhenTheFieldGotTheFocus)
{
    s3EditInterface* field = makeField(false);
    field->setText(QStringLiteral("old"));
    // Taking the focus fixes the value that undo returns to, so the text has to be set before this
    // line.
    field->widget()->setFocus(Qt::TabFocusReason);
    // Operation 6 is undo. It is on offer only while the text differs from the value at focus
    // time: not yet here, after the typed x, and no longer once undone.
    EXPECT_FALSE(field->widget()->isEditOperationEnabled(6));
    type(field, QStringLiteral("{End}x"));
    EXPECT_EQ(field->text(), QStringLiteral("oldx"));
    EXPECT_TRUE(field->widget()->isEditOperationEnabled(6));
    field->widget()->performEditOperation(6);
    EXPECT_EQ(field->text(), QStringLiteral("old"));
    EXPECT_FALSE(field->widget()->isEditOperationEnabled(6));
    // Numbers outside the known operations are refused without harm. 7 is a modifying operation
    // but not on offer in this field.
    for (int op : {0, -1, 7, 8})
        EXPECT_FALSE(field->widget()->isEditOperationEnabled(op)) << op;
}

TEST_P(EditFields, TheKeypadDecimalKeyTypesWhatTheOptionsAskInTheNativeLook)
{
    struct Case
    {
        bool point;
        bool comma;
        int key;
        Qt::KeyboardModifiers mods;
        const char* native;
        const char* qt;
    };
    // The point option wins when both are set: the third case types a point for the keypad's comma
    // key. The second shows that the main keyboard's period is left alone, and the last that
    // without an option the key types its own character. The Qt look ignores both options
    // throughout.
    const Case cases[] = {
        {false, true, Qt::Key_Period, Qt::KeypadModifier, ",", "."},
        {false, true, Qt::Key_Period, Qt::NoModifier, ".", "."},
        {true, true, Qt::Key_Comma, Qt::KeypadModifier, ".", ","},
        {false, false, Qt::Key_Period, Qt::KeypadModifier, ".", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.native) + (c.mods ? " keypad" : " main"));
        glob::globalOptions()->useDecimal2Point = c.point;
        glob::globalOptions()->useDecimal2Comma = c.comma;
        s3EditInterface* field = makeField(false);
        field->widget()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(keyTarget(field), Qt::Key(c.key), c.mods);
        EXPECT_EQ(field->text(), QString::fromLatin1(native() ? c.native : c.qt));
        delete field->widget();
    }
}

TEST_P(EditFields, AValueBringsItsTipTextAndColoursAndAPasswordNeverShowsInATip)
{
    s3EditFieldSpec description;
    description.m_customColors = true;
    description.m_valueColor = true;
    s3EditInterface* field = makeField(false, description);
    // The line break in this value reaches the single-line field as a semicolon, the same form a
    // paste of two lines takes.
    s3WidgetDataItem item(QStringLiteral("a\nb"), QStringLiteral("tip"), QColor(Qt::blue), QColor(Qt::yellow), false, -1);
    field->widget()->setWidgetData(item);
    EXPECT_EQ(field->text(), QStringLiteral("a;b"));
    EXPECT_EQ(field->widget()->tipText(), s3String("tip"));
    EXPECT_EQ(field->widget()->textColor(), QColor(Qt::blue));
    EXPECT_EQ(field->widget()->backgroundColor(), QColor(Qt::yellow));
    // Without a text colour of its own a negative number shows red.
    field->widget()->setWidgetData(s3WidgetDataItem(QStringLiteral("-12"), QString(), QColor(), s3TransparentColor(), false, -1));
    EXPECT_EQ(field->widget()->textColor(), QColor(Qt::red));
    // A plain setText also has to drop the red, so the colour follows the current text and not the
    // last data item.
    field->setText(QStringLiteral("12"));
    EXPECT_NE(field->widget()->textColor(), QColor(Qt::red));
    delete field->widget();

    description = s3EditFieldSpec();
    description.m_password = true;
    // Only 30 wide, so the text cannot fit and a tip showing it in full would be tempting; the
    // password must still stay hidden.
    field = makeField(false, description, QRect(10, 10, 30, 24));
    field->setText(QStringLiteral("a secret much longer than the field"));
    // Starts with content so that the check below proves the call emptied it.
    s3String out = QStringLiteral("x");
    EXPECT_FALSE(field->widget()->tipTextFromContent(out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_P(EditFields, ALimitOrColourSetAgainAfterAChangeStillHolds)
{
    // A field skips a limit or colour equal to the one it holds: after a
    // change and a change back the field must hold the last one set.
    s3EditInterface* field = makeField(false);
    // One field goes through all limits: 3, 5 and back to 3 catches a skipped change, 3 twice the
    // skip itself, and 0 lifts the limit before 3 must hold again.
    const struct
    {
        int maxLength;
        const char* expected;
    } limits[] = {{3, "abc"}, {5, "abcde"}, {3, "abc"}, {3, "abc"}, {0, "abcdefg"}, {3, "abc"}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.maxLength);
        field->setMaxLength(l.maxLength);
        // Emptied each round, so the result comes only from the keys typed under the current
        // limit.
        field->setText(QString());
        field->widget()->setFocus(Qt::MouseFocusReason);
        type(field, QStringLiteral("abcdefg"));
        EXPECT_EQ(field->text(), QString::fromUtf8(l.expected));
    }

    // Read-only toggled back and forth shows the colour of each state.
    const QColor editable = s3ThemeColor(4);
    const QColor readOnly = s3ThemeColor(5);
    // With equal colours the loop below would pass without showing anything.
    ASSERT_NE(editable, readOnly);
    // Holds both a repeated state and changes in each direction, so a field that wrongly skips an
    // update shows the colour of the state before.
    for (bool on : {true, false, false, true, false}) {
        field->widget()->setReadOnly(on);
        EXPECT_EQ(field->widget()->backgroundColor(), on ? readOnly : editable) << on;
    }

    // Two fields take the same value colour; a later colour of one leaves
    // the other as it was, and the first colour comes back when sent again.
    s3EditFieldSpec coloured;
    coloured.m_customColors = true;
    s3EditInterface* other = makeField(false, coloured, QRect(10, 50, 240, 24));
    s3EditInterface* first = makeField(false, coloured, QRect(10, 90, 240, 24));
    // The text colour is left invalid on purpose: only the background differs between calls.
    const auto send = [](s3EditInterface* f, const QColor& background) {
        f->widget()->setWidgetData(s3WidgetDataItem(QStringLiteral("x"), QString(), QColor(), background, false, -1));
    };
    // Yellow goes to both fields and to the first one twice, which covers a repeated colour. Green
    // on the first must not reach the second, and the last yellow must not be skipped because it
    // was held before.
    send(first, Qt::yellow);
    send(other, Qt::yellow);
    send(first, Qt::yellow);
    send(first, Qt::green);
    EXPECT_EQ(first->widget()->backgroundColor(), QColor(Qt::green));
    EXPECT_EQ(other->widget()->backgroundColor(), QColor(Qt::yellow));
    send(first, Qt::yellow);
    EXPECT_EQ(first->widget()->backgroundColor(), QColor(Qt::yellow));
    if (!native()) {
        // The colour holds in every group: a disabled field keeps it too.
        const QPalette palette = first->widget()->qWidget()->palette();
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Base), QColor(Qt::yellow));
        EXPECT_EQ(other->widget()->qWidget()->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::yellow));
    }
}

TEST_P(EditFields, APasswordFieldWarnsOfCapsLockWhileItHasTheFocus)
{
    s3EditFieldSpec description;
    description.m_password = true;
    s3EditInterface* password = makeField(false, description);
    s3EditInterface* other = makeField(false, s3EditFieldSpec(), QRect(10, 50, 240, 24));
    if (native()) {
        EXPECT_TRUE(password->widget()->qWidget()->actions().isEmpty()) << "the native field has the system's balloon";
        return;
    }
    // value(0) yields null for an empty list, so a field without the action fails at the ASSERT
    // instead of reading past the end.
    QAction* warning = password->widget()->qWidget()->actions().value(0);
    ASSERT_TRUE(warning);
    EXPECT_TRUE(other->widget()->qWidget()->actions().isEmpty());
    // The low bit of the key state tells whether the lock is on, the high bit whether the key is
    // down, so 1 means on and not held.
    const bool wasOn = GetKeyState(VK_CAPITAL) == 1;
    password->widget()->setFocus(Qt::TabFocusReason);
    QWidget* target = keyTarget(password);
    // One extra click when the lock was on at the start, so that the steps below begin without a
    // warning.
    if (wasOn)
        QTest::keyClick(target, Qt::Key_CapsLock);
    EXPECT_FALSE(warning->isVisible());
    // Press and release are sent apart because the warning may change only on release.
    QTest::keyPress(target, Qt::Key_CapsLock);
    EXPECT_FALSE(warning->isVisible()) << "the key is still held";
    QTest::keyRelease(target, Qt::Key_CapsLock);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->toolTip(), s3GetMessageTextOr(9250, s3Literal("Feststelltaste ist aktiviert"), s3Literal("Caps Lock key is activated")));
    // Losing the focus hides the warning but does not forget the lock: coming back shows it again
    // without another key.
    other->widget()->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(warning->isVisible());
    password->widget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(warning->isVisible());
    QTest::keyClick(target, Qt::Key_CapsLock);
    EXPECT_FALSE(warning->isVisible());
}

// A field over its line limit says so in the status line while it has the
// focus, from the moment it takes it; the hint goes with the focus.
TEST_P(EditFields, AFieldOverItsLineLimitSaysSoWhileItHasTheFocus)
{
    s3EditInterface* field = makeField(true);
    s3EditInterface* other = makeField(false, s3EditFieldSpec(), QRect(10, 110, 240, 24));
    field->setMaxLines(2);
    // Setting a text is not held to the line limit, unlike typing, which is how a field gets to
    // three lines with two allowed.
    field->setText(QStringLiteral("eins\nzwei\ndrei"));
    other->widget()->setFocus(Qt::TabFocusReason);
    // Focus changes may arrive late, so the test waits for them. The empty hint checked next shows
    // that the text alone does not raise it.
    ASSERT_TRUE(waitFor([&] { return other->widget()->hasFocus(); }));
    EXPECT_TRUE(statusHint().isEmpty());
    field->widget()->setFocus(Qt::TabFocusReason);
    // The hint gives the three lines present and then the two allowed.
    EXPECT_TRUE(waitFor([&] { return statusHint() == s3GetMessageText(4983).arg(3).arg(2); }))
        << statusHint().toStdString();
    other->widget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitFor([&] { return statusHint().isEmpty(); })) << statusHint().toStdString();
}

// The watch a dialog keeps on its entry field: it hears the clerk's typing,
// hears nothing once its owner went, and either may go first.
TEST_P(EditFields, AFieldWatchHearsTypingAndEndsWithWhicheverGoesFirst)
{
    for (const bool fieldFirst : {true, false}) {
        SCOPED_TRACE(fieldFirst ? "the field goes first" : "the owner goes first");
        s3EditInterface* field = makeField(false);
        // Held by a smart pointer so that each branch can end the owner at a chosen moment.
        auto owner = std::make_unique<QObject>();
        int heard = 0;
        ASSERT_TRUE(s3WatchFieldText(field->widget(), owner.get(), [&heard] { ++heard; }));
        field->widget()->setFocus(Qt::MouseFocusReason);
        type(field, QStringLiteral("ab"));
        // One call per key typed: "ab" makes two.
        EXPECT_EQ(heard, 2);
        if (fieldFirst) {
            delete field->widget();
            // The owner ends with the watched field already gone, so nothing in its end may reach
            // for the field.
            owner.reset();
        } else {
            owner.reset();
            type(field, QStringLiteral("c"));
            EXPECT_EQ(heard, 2) << "nobody hears after the owner went";
            delete field->widget();
        }
    }
}

TEST(EditFieldTexts, TheRichTipLaysOutItsPartsInBothForms)
{
    // The labels in the order the parts of a tip take them. They are read from the dictionary, so
    // the test holds whatever texts it gives.
    const s3String l1 = s3GetMessageText(2268);
    const s3String l2 = s3GetMessageText(2301);
    const s3String l3 = s3GetMessageText(2519);
    const s3String l4 = s3GetMessageText(599);
    const s3String title = s3RichTipTitle(0, s3String());
    const s3String indent("&nbsp;&nbsp;&nbsp;&nbsp;");
    auto qtLine = [&](const s3String& label, const s3String& value) {
        return indent + label + "&nbsp;:&nbsp;&nbsp;" + value + "<br/>";
    };
    struct Case
    {
        const char* text;
        s3String qt;
        s3String native;
    };
    // Empty parts between tabs are skipped and do not use up a label: in "\tA\t\tB" A gets the
    // first and B the second. After two tabs the rest is split at blanks, so "P3 P4  free text "
    // gives the third part, the fourth and a free text, which is trimmed and moves to the top. The
    // Qt form escapes markup, while the native one is plain text and keeps it.
    const Case cases[] = {
        {"", s3String(), s3String()},
        {"only one part", title + qtLine(l1, "only one part"), l1 + " :  only one part\n"},
        {"\tA\t\tB", title + qtLine(l1, "A") + qtLine(l2, "B"), l1 + " :  A\n" + l2 + " :  B\n"},
        {"P1\tP2\tP3 P4  free text ",
         title + indent + "free text<br/><br/>" + qtLine(l1, "P1") + qtLine(l2, "P2") + qtLine(l3, "P3") + qtLine(l4, "P4"),
         s3String("free text\n\n") + l1 + " :  P1\n" + l2 + " :  P2\n" + l3 + " :  P3\n" + l4 + " :  P4\n"},
        {"<b>x</b>", title + qtLine(l1, "&lt;b&gt;x&lt;/b&gt;"), l1 + " :  <b>x</b>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Form 0 is the Qt tip in rich text, form 1 the native one, which carries no title line.
        EXPECT_EQ(s3RichTip(QString::fromUtf8(c.text), 0), c.qt);
        EXPECT_EQ(s3RichTip(QString::fromUtf8(c.text), 1), c.native);
    }
    EXPECT_EQ(s3RichTipTitle(1, s3String()), s3String(" "));
    EXPECT_TRUE(title.startsWith(QLatin1String("<img src=':/icons/icons/v2015/16x16/tooltip/information_16x16.png'>&nbsp;<b></b>")));
}

TEST(EditFieldTexts, EditOperationsAndValueColourTypes)
{
    // Runs one past the known operations at each end, so that -1, 0 and 8 are seen to count as not
    // modifying.
    for (int op = -1; op <= 8; ++op)
        EXPECT_EQ(s3IsModifyingEditOperation(op), op == 1 || op == 3 || op == 4 || op == 6 || op == 7) << op;
    // Upper and lower case are equal and further characters may follow, as in "M4" and "ARTRX".
    // "ART" below is refused, so the fourth letter is needed.
    for (const char* code : {"I", "rx", "M4", "artr", "ARTRX"})
        EXPECT_TRUE(s3EditFieldHasValueColor(QString::fromLatin1(code))) << code;
    for (const char* code : {"A", "ART", "X", ""})
        EXPECT_FALSE(s3EditFieldHasValueColor(QString::fromLatin1(code))) << code;
}
