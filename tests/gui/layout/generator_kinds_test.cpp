// One layout with every kind of control, built in both looks: each element
// gets its family's widget of the window's look, with what the text asks of it.
#include "frame_support.h"
#include "generator_support.h"

#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "layout/s3griddata.h"
#include "widget/button/s3pushbutton.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttoncolor.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/calendar/s3calendarwin.h"
#include "widget/combo/s3comboboxwin.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorwin.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintextedit.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappanewin.h"
#include "widget/label/s3grouplinewin.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3progressbar.h"
#include "widget/label/s3statictextwin.h"
#include "widget/list/s3listboxwin.h"
#include "widget/notebook/s3notebookwin.h"
#include "widget/splitter/s3splitter.h"
#include "widget/splitter/s3splitterwin.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"

#include "../../support/testsupport.h"

#include <core/s3session.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <functional>
#include <QCalendarWidget>

namespace {

// Every control kind, two columns of label and control, as a server form has them.
const char* const kEveryKind =
    "DIALOG NAME \"alles\" TEXT \"Alle Elemente\" GRID_LAYOUT 2;\n"
    "PANE NAME \"felder\" GRID_LAYOUT 3 FILL_HORIZONTAL NOAUTOSCROLL;\n"
    "  GROUPLINE NAME \"kopf\" TEXT \"Kunde\" HSPAN END;\n"
    "  STATIC NAME \"lnr\" TEXT \"Nummer:\"; EDIT NAME \"kdnr\" DIM 10 1 MAXCHAR 8 TEXT \"4711\" TYPE \"I\" HSPAN END;\n"
    "  STATIC NAME \"lname\" TEXT \"Name:\"; EDIT NAME \"name\" DIM 20 1 FILL_HORIZONTAL TEXT \"Meier\" HSPAN END;\n"
    "  STATIC TEXT \"Passwort:\"; EDIT NAME \"kennwort\" DIM 10 1 PASSWORD HSPAN END;\n"
    "  STATIC TEXT \"Gruppe:\"; COMBOBOX NAME \"gruppe\" DIM 12 5 EDITABLE HSPAN END;\n"
    "  STATIC TEXT \"Notiz:\" VALIGN TOP; EDIT NAME \"notiz\" DIM 20 3 HSPAN END FILL_HORIZONTAL TEXT \"Zeile\";\n"
    "  GRIDSPACE NAME \"luecke\"; CHECKBOX NAME \"aktiv\" TEXT \"Kunde ist aktiv\" SELECTED HSPAN END;\n"
    "  MESSAGETEXT NAME \"hinweis\" TEXT \"Ein Hinweis an den Anwender.\" HSPAN END;\n"
    "  STATIC TEXT \"Stand:\"; PROGRESSBAR NAME \"stand\" HSPAN END;\n"
    "  IMAGE NAME \"bild\" TEXT \"IDI_WARNING\"; DOCBUTTON NAME \"beleg\" TEXT \"Beleg\";\n"
    "  LINKBUTTON NAME \"verweis\" TEXT \"Verweis\"; IMAGE_ANIMATED NAME \"film\";\n"
    "END\n"
    "CALENDAR NAME \"datum\" TEXT \"20261214\" VALIGN TOP HINDENT 8;\n"
    "PANE NAME \"mitte\" GRID_LAYOUT 3 HSPAN END FILL_BOTH NOAUTOSCROLL VINDENT 4;\n"
    "  LISTBOX NAME \"orte\" MULTISELECT FILL_BOTH;\n"
    "    COLUMN TEXT \"Ort\"; COLUMN TEXT \"Betrag\" RIGHT;\n"
    "    ITEM TEXT \"Bonn\n12,50\"; ITEM TEXT \"Ulm\n3,00\" SELECTED; ITEM TEXT \"Hof\n1,00\";\n"
    "  END\n"
    "  TREE NAME \"baum\" DIM 16 5 FILL_BOTH HINDENT 8;\n"
    "    TREENODE TEXT \"Kunden\"; ITEM TEXT \"Meier\"; ITEM TEXT \"Huber\"; END\n"
    "  END\n"
    "  NOTEBOOK NAME \"seiten\" FILL_BOTH HINDENT 8;\n"
    "    PAGE NAME \"eins\" TEXT \"Eins\" GRID_LAYOUT 2 SELECTED; STATIC TEXT \"Seite eins\"; END\n"
    "    PAGE NAME \"zwei\" TEXT \"Zwei\" GRID_LAYOUT 2; STATIC TEXT \"Seite zwei\"; END\n"
    "  END\n"
    "  SPLIT_V NAME \"teiler\" HSPAN END FILL_BOTH VINDENT 6;\n"
    "    PANE NAME \"links\" GRID_LAYOUT 1; EDITOR NAME \"text\" DIM 30 3; END\n"
    "    PANE NAME \"rechts\" GRID_LAYOUT 1; STATIC TEXT \"Rechts\"; END\n"
    "  END\n"
    "END\n"
    "PANE NAME \"knoepfe\" GRID_LAYOUT 3 HSPAN END FILL_HORIZONTAL NOAUTOSCROLL VINDENT 6;\n"
    "  GRIDSPACE FILL_HORIZONTAL; COLORBUTTON NAME \"farbe\" TEXT \"Farbe\";\n"
    "  BUTTON NAME \"ID_OK\" TEXT \"OK\" DIM 10 1 SELECTED;\n"
    "END\n"
    "END\n";

using Check = std::function<bool(s3IWidget*)>;

// Makes a Check that passes when the widget is a W or derives from it and the further test, if
// given, agrees. The cast turns a null widget into a failed check rather than a crash. The further
// test is copied into the closure because the Check lives on in the case table. Since W is spelled
// out, the tables can pass lambdas with auto* parameters.
template <class W>
Check is(std::function<bool(W*)> more = nullptr)
{
    return [more](s3IWidget* w) {
        auto* typed = dynamic_cast<W*>(w);
        return typed != nullptr && (!more || more(typed));
    };
}

// A Qt-look class that the native one derives from: the widget is it, and not native.
template <class W>
Check isQt(std::function<bool(W*)> more = nullptr)
{
    // The class test runs first and is false for null or a wrong class, so isNativeWindows() is
    // asked of a matching widget alone. Without the second half, a native widget would pass as the
    // Qt one it derives from.
    const Check typed = is<W>(more);
    return [typed](s3IWidget* w) { return typed(w) && !w->isNativeWindows(); };
}

// Takes the expected text as UTF-8, while the layouts are read as Latin-1. The two agree for the
// plain ASCII labels compared here; a label with an umlaut would need the same encoding on both
// sides.
bool textIs(s3IWidget* w, const char* text)
{
    return w->text() == QString::fromUtf8(text);
}

// Needs a combo whose qWidget() is a QComboBox: qobject_cast gives null for another class and the
// call would then dereference it. The table therefore uses it in the Qt column alone, where DIM 12
// 5 must give 5 visible items.
int visibleItems(s3ComboBox* combo)
{
    return qobject_cast<QComboBox*>(combo->qWidget())->maxVisibleItems();
}

// One row of the table: a control named in the layout text, the kind its layout record must carry,
// and the test its widget must pass in each look.
struct KindCase
{
    const char* name;
    s3LayoutKind kind;
    Check qt; // null: the kind makes no widget in this look
    Check native;
};

// The parameter is the look, so the tests below run once per look with a fresh fixture. A test
// puts its window into frame and TearDown deletes it, also when an ASSERT has ended the test
// early.
class GeneratorKinds : public ::testing::TestWithParam<Look>
{
protected:
    Look look() const { return GetParam(); }
    void TearDown() override { delete frame; }
    // The fixture's members outlive TearDown, so classes and style are still there while the frame
    // is being deleted. A frame held by a member that deletes it in its destructor would lose this
    // guarantee if declared before them.
    ControlClasses classes;
    ProgramStyle style;
    // Owned by the fixture. Null is fine for the delete in TearDown; a test that deletes its
    // window itself must set this back to null, or it is deleted twice.
    s3DocWindow* frame = nullptr;
};

// Gives the widget's rectangle in the coordinates of top's window. Controls in different panes
// have different parents, so their own geometries could not be compared; mapped to one window,
// edges can be tested against each other.
QRect rectIn(s3IWidget* w, s3IWidget* top)
{
    const QWidget* shown = shownWidget(w);
    return QRect(shown->mapTo(shownWidget(top)->window(), QPoint(0, 0)), shown->size());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorKinds, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(GeneratorKinds, EveryKindIsItsFamilysWidgetWithWhatTheTextAsks)
{
    using K = s3LayoutKind;
    // The expected values come from kEveryKind: MAXCHAR 8 gives maxLength 8, three ITEMs give
    // three rows. The height in DIM picks the edit class: kdnr with DIM 10 1 is a line edit, notiz
    // with DIM 20 3 a plain text edit of 3 lines. isQt stands where the look must be told apart
    // from a derived native class; plain is<> serves where both looks share a class or have
    // unrelated checks.
    const KindCase cases[] = {
        {"kopf", K::GroupLine, isQt<s3GroupLine>(), is<s3GroupLineWin>()},
        {"lnr", K::Static, isQt<s3StaticText>([](auto* w) { return textIs(w, "Nummer:"); }),
         is<s3StaticTextWin>([](auto* w) { return textIs(w, "Nummer:"); })},
        {"kdnr", K::Edit,
         isQt<s3LineEdit>([](auto* w) { return w->text() == QLatin1String("4711") && w->maxLength() == 8; }),
         is<s3LineEditWin>([](auto* w) { return w->text() == QLatin1String("4711") && w->maxLength() == 8; })},
        {"kennwort", K::Edit, isQt<s3LineEdit>([](auto* w) { return w->echoMode() == QLineEdit::Password; }),
         is<s3LineEditWin>([](auto* w) { return (w->zWindow::style() & ES_PASSWORD) != 0; })},
        {"notiz", K::Edit,
         isQt<s3PlainTextEdit>([](auto* w) { return w->maxLines() == 3 && w->text() == QLatin1String("Zeile"); }),
         is<s3PlainTextEditWin>([](auto* w) { return w->maxLines() == 3 && w->text() == QLatin1String("Zeile"); })},
        {"gruppe", K::ComboBox, isQt<s3ComboBox>([](auto* w) { return visibleItems(w) == 5; }),
         is<s3ComboBoxWin>()},
        {"aktiv", K::CheckBox, isQt<s3CheckBox>([](auto* w) { return w->isChecked(); }),
         is<s3CheckBoxWin>([](auto* w) { return w->isChecked(); })},
        {"hinweis", K::MessageText, is<s3MessageText>(), is<s3MessageText>()},
        {"stand", K::ProgressBar, is<s3ProgressBar>(), is<s3ProgressBar>()},
        {"bild", K::Image, isQt<s3BitmapPane>([](auto* w) { return !w->pixmapSize().isEmpty(); }),
         is<s3BitmapPaneWin>([](auto* w) { return !w->pixmapSize().isEmpty(); })},
        {"film", K::ImageAnimated, is<s3AnimatedImagePane>(), is<s3AnimatedImagePane>()},
        {"beleg", K::DocButton, isQt<s3PushButtonDocument>(), is<s3PushButtonDocumentWin>()},
        {"verweis", K::LinkButton, isQt<s3PushButtonLink>(), is<s3PushButtonLinkWin>()},
        {"orte", K::ListBox, isQt<s3ListBox>([](auto* w) { return w->rowCount() == 3; }),
         is<s3ListBoxWin>([](auto* w) { return w->rowCount() == 3; })},
        {"datum", K::Calendar, isQt<s3Calendar>(), is<s3CalendarWin>()},
        {"baum", K::Tree, is<s3TreeQt>(), is<s3TreeWin>()},
        {"teiler", K::SplitV, is<s3Splitter>(), is<s3SplitterWin>()},
        {"text", K::Editor, is<s3Editor>(), nullptr},
        {"seiten", K::NoteBook, isQt<s3NoteBook>(), is<s3NoteBookWin>()},
        {"luecke", K::GridSpace, is<s3Pane>(), is<s3Pane>()},
        {"farbe", K::ColorButton, nullptr, is<s3PushButtonColor>()},
        {"ID_OK", K::Button, isQt<s3PushButton>([](auto* w) { return textIs(w, "OK"); }),
         is<s3PushButtonWin>([](auto* w) { return textIs(w, "OK"); })},
    };

    QString error;
    frame = buildLayout(QString::fromLatin1(kEveryKind), look(), &error);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->show();
    // Lets the pending show and layout events run, so that the sizes and positions read below are
    // those of the window on screen.
    QApplication::processEvents();
    const bool native = look() == Look::Native;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        s3IWidget* w = widgetNamed(frame, QString::fromLatin1(c.name));
        // An empty Check converts to false, which is how a null in the table reaches the branch
        // below.
        const Check& check = native ? c.native : c.qt;
        if (!check) {
            // The colour button has no Qt widget; the editor's native control
            // depends on the rich-edit class, which the editor tests cover.
            if (c.kind == K::ColorButton) {
                // Reached in the Qt look alone, since the colour button's native check is set. The
                // text names farbe in both looks, so the generator has to leave it out without
                // failing the build.
                EXPECT_EQ(w, nullptr);
            }
            continue;
        }
        ASSERT_NE(w, nullptr);
        // typeid(*w) names the object's real class, which tells a failed check what was built
        // instead. It needs a non-null w, which the ASSERT above ensures.
        EXPECT_TRUE(check(w)) << "class " << typeid(*w).name();
        ASSERT_NE(w->layoutData(), nullptr);
        // Compared as int so that a failure prints two numbers; a scoped enum has no stream output
        // of its own.
        EXPECT_EQ(int(w->layoutData()->kind), int(c.kind));
        // Every control shows at a size it can be used at.
        if (c.kind != K::ImageAnimated && c.kind != K::GridSpace) {
            // The two kinds left out have neither a DIM nor a text in the layout, so nothing there
            // promises them a size.
            EXPECT_GT(shownWidget(w)->width(), 0);
            EXPECT_GT(shownWidget(w)->height(), 0);
        }
    }

    // The field column lines up, the name field is the wider one, a group
    // line reaches across its row, the calendar shows at its natural size and
    // the splitter's panes show their content.
    const QRect number = rectIn(widgetNamed(frame, "kdnr"), frame);
    // kdnr and kennwort both follow one label in their rows, so they share the second column and
    // must start at the same x although they lie in different rows.
    const QRect password = rectIn(widgetNamed(frame, "kennwort"), frame);
    EXPECT_EQ(number.left(), password.left());
    EXPECT_GT(rectIn(widgetNamed(frame, "name"), frame).width(), number.width());
    // The text gives kopf just HSPAN END and no FILL word, so the Fill must come with the kind.
    // The next check needs it: a span alone reserves the columns but would not stretch the line
    // across them.
    EXPECT_EQ(widgetNamed(frame, "kopf")->layoutData()->hAlign, s3GridData::Fill);
    EXPECT_GE(rectIn(widgetNamed(frame, "kopf"), frame).right(), rectIn(widgetNamed(frame, "name"), frame).right());
    // Searches the descendants of the shown widget in both looks, so the native calendar must hold
    // a QCalendarWidget as well. The month is measured rather than its container, which could be
    // large enough while the month is cut off.
    const QWidget* month = shownWidget(widgetNamed(frame, "datum"))->findChild<QCalendarWidget*>();
    ASSERT_NE(month, nullptr);
    EXPECT_GE(month->width(), month->sizeHint().width());
    EXPECT_GE(month->height(), month->sizeHint().height());
    // Also measured in the native look, where the loop above passes over this control. Its DIM 30
    // 3 asks for three lines, hence the height of at least three line spacings of the
    // application's font.
    const QRect editor = rectIn(widgetNamed(frame, "text"), frame);
    EXPECT_GE(editor.height(), 3 * QFontMetrics(QApplication::font()).lineSpacing());
    EXPECT_GT(editor.width(), 100);

    // With the variable unset or empty no picture is written. The look's name goes into the file
    // name, so the two runs do not overwrite each other.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty())
        shownWidget(frame)->grab().save(QDir(dir).filePath(QStringLiteral("generator_kinds.%1.png").arg(lookName(look()))));
}

// A multi-line field of the kinds 24 and 25 (FUNCTION "DO_OBJECT", "DO_TABLE")
// takes a typed ";" as a line break; other fields keep it as typed.
TEST_P(GeneratorKinds, MultiLineFieldsOfKinds24And25TakeASemicolonAsALineBreak)
{
    // The four fields separate the two conditions. objekt and tabelle have three lines and one of
    // the functions; notiz has three lines but no function; zeile has the function but a single
    // line. The last two must keep the semicolon.
    const char* const layout =
        "DIALOG NAME \"liste\" TEXT \"Liste\" GRID_LAYOUT 2;\n"
        "STATIC TEXT \"Objekt:\"; EDIT NAME \"objekt\" DIM 20 3 FUNCTION \"DO_OBJECT\";\n"
        "STATIC TEXT \"Tabelle:\"; EDIT NAME \"tabelle\" DIM 20 3 FUNCTION \"DO_TABLE\";\n"
        "STATIC TEXT \"Notiz:\"; EDIT NAME \"notiz\" DIM 20 3;\n"
        "STATIC TEXT \"Zeile:\"; EDIT NAME \"zeile\" DIM 20 1 FUNCTION \"DO_TABLE\";\n"
        "END\n";
    QString error;
    frame = buildLayout(QString::fromLatin1(layout), look(), &error);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->show();
    // The keys below go to the focused input, and a window that is not yet exposed may not take
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        {"objekt", "a\nb"},
        {"tabelle", "a\nb"},
        {"notiz", "a;b"},
        {"zeile", "a;b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s3IWidget* field = widgetNamed(frame, QString::fromLatin1(c.name));
        ASSERT_NE(field, nullptr);
        QWidget* input = inputWidget(field);
        input->setFocus();
        // The focus change has to be delivered before the typing starts; the second call below
        // lets the typed text arrive before it is read.
        QApplication::processEvents();
        QTest::keyClicks(input, QStringLiteral("a;b"));
        QApplication::processEvents();
        EXPECT_EQ(field->text().toStdString(), std::string(c.shown));
    }
}

// Date and object fields have their selection button at their right end, a
// square of the field's height in the field's cell; its click opens the
// field's selection. A server button of such a type shows the type's icon
// unless the layout says NOIMAGE.
TEST_P(GeneratorKinds, DateAndObjectFieldsHaveASelectionButtonThatOpensTheirSelection)
{
    const char* const layout =
        "DIALOG NAME \"beleg\" TEXT \"Beleg\" GRID_LAYOUT 2;\n"
        "STATIC TEXT \"Datum:\"; EDIT NAME \"datum\" TYPE \"GD\" DIM 10 1;\n"
        "STATIC TEXT \"Kunde:\"; EDIT NAME \"kunde\" TYPE \"VL\" DIM 12 1;\n"
        "STATIC TEXT \"Position:\"; EDIT NAME \"position\" TYPE \"AZM\" DIM 12 1;\n"
        "STATIC TEXT \"Name:\"; EDIT NAME \"name\" DIM 12 1;\n"
        "BUTTON NAME \"termin\" TEXT \"Termin\" TYPE \"GD\"; BUTTON NAME \"bild\" TEXT \"Bild\" TYPE \"GD\" NOIMAGE;\n"
        "END\n";
    // The first column tells in which of the two passes a row is checked. kunde loses its button
    // when the setting is off, datum keeps it, and name, which has no TYPE, goes without even when
    // it is on.
    const struct
    {
        bool referenceButtons; // the session's verweisAuswahlButton
        const char* field;
        int type; // 0: no button
    } cases[] = {
        {true, "datum", s3PushButton::Date},
        {true, "kunde", s3PushButton::DbObject},
        {true, "position", s3PushButton::DbObjectLine},
        {true, "name", 0},
        {false, "kunde", 0},
        {false, "datum", s3PushButton::Date},
    };
    for (const bool referenceButtons : {true, false}) {
        // Set before buildLayout, because the window is built anew for each value and its
        // selection buttons are looked for right after.
        glob::session()->setVerweisAuswahlButton(referenceButtons);
        auto* model = new RecordingModel;
        QStringList opened;
        // Records each event as action and field joined by a colon, such as AuswahlOeffnen:datum,
        // so one string comparison covers both. The list belongs to this pass, and the frame is
        // deleted at the pass's end while the list still exists.
        model->onEvent = [&opened](s3Event& e) { opened << e.actionName() + QLatin1Char(':') + e.fieldName(); };
        QString error;
        frame = buildLayout(QString::fromLatin1(layout), look(), &error, {}, model);
        ASSERT_NE(frame, nullptr) << error.toStdString();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        for (const auto& c : cases) {
            if (c.referenceButtons != referenceButtons)
                continue;
            SCOPED_TRACE(c.field);
            s3IWidget* field = widgetNamed(frame, QString::fromLatin1(c.field));
            ASSERT_NE(field, nullptr);
            // The button is found by the field's name with _selection added. The cast leaves null
            // both when there is no such widget and when it is no push button, so the row without
            // a button expects null.
            auto* button = dynamic_cast<s3PushButton*>(widgetNamed(frame, QString::fromLatin1(c.field) + "_selection"));
            if (c.type == 0) {
                EXPECT_EQ(button, nullptr);
                continue;
            }
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->buttonType(), c.type);
            EXPECT_EQ(button->isNativeWindows(), look() == Look::Native);
            const QRect f = rectIn(field, frame);
            const QRect b = rectIn(button, frame);
            EXPECT_EQ(b.width(), b.height()) << "a square";
            EXPECT_EQ(b.height(), f.height());
            // QRect::right() is the last pixel inside, left + width - 1. A field at x 10 with a
            // width of 80 ends at 89, so a button touching it without a gap starts at 90.
            EXPECT_EQ(b.left(), f.right() + 1) << "at the field's right end";
            EXPECT_EQ(b.top(), f.top());
            EXPECT_GE(f.width(), 40) << "the field keeps its own width beside it";
        }
        // One pass is enough for the click and the two server buttons, as none of them is a row
        // that the setting changes.
        if (referenceButtons) {
            auto* selection = widgetNamed(frame, QStringLiteral("datum_selection"));
            QTest::mouseClick(inputWidget(selection), Qt::LeftButton, {}, QPoint(5, 5));
            // The click may reach the model later than mouseClick returns, so the list is polled.
            // It is searched rather than compared whole, because other events may have been
            // recorded too.
            EXPECT_TRUE(waitFor([&] { return opened.contains(QStringLiteral("AuswahlOeffnen:datum")); }))
                << opened.join(' ').toStdString();
            // termin and bild have the same TYPE and differ in NOIMAGE alone, so the differing
            // button types show the effect of that word.
            EXPECT_EQ(dynamic_cast<s3PushButton*>(widgetNamed(frame, QStringLiteral("termin")))->buttonType(),
                      int(s3PushButton::Date));
            EXPECT_EQ(dynamic_cast<s3PushButton*>(widgetNamed(frame, QStringLiteral("bild")))->buttonType(),
                      int(s3PushButton::NoType))
                << "NOIMAGE";
            // The bytes from toLatin1() are a temporary that lasts until the end of this
            // statement, long enough for the call to read the name.
            screenshot(frame, QStringLiteral("selectionbuttons.%1.png").arg(lookName(look())).toLatin1().constData());
        }
        // The window has to go before the next pass stores another in frame. Null keeps TearDown
        // from deleting it again after the last pass.
        delete frame;
        frame = nullptr;
    }
    // The loop ends with the setting off, and the session is shared beyond this test, so it is
    // switched on again for what runs next.
    glob::session()->setVerweisAuswahlButton(true);
}

// What the frame takes from its layout: its help texts, the standard-layout
// mark, a width that shows its title, and the size View > Default size goes
// back to; every control's context-menu kind reaches its input handler.
TEST_P(GeneratorKinds, TheFrameAndItsControlsTakeWhatTheLayoutSaysOfThem)
{
    const char* const layout =
        "DIALOG NAME \"hilfe\" TEXT \"Auftragsbestand aller Filialen des laufenden Geschaeftsjahres\" "
        "HELP \"9.3\" HELPCUST \"K.7\" STANDARDLAYOUT GRID_LAYOUT 1;\n"
        "EDIT NAME \"db\" DIM 4 1 CONTEXTTYPE \"DB\"; EDIT NAME \"keins\" DIM 4 1 CONTEXTTYPE NONE; EDIT NAME \"frei\" DIM 4 1;\n"
        "END\n";
    // The model's own handling of the window's commands.
    auto* model = new s3EventModel;
    QString error;
    frame = buildLayout(QString::fromLatin1(layout), look(), &error, {}, model);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    EXPECT_EQ(frame->helpText(), s3String("9.3"));
    EXPECT_EQ(frame->helpTextCust(), s3String("K.7"));
    EXPECT_TRUE(frame->isStandardLayout());
    // The name and the menu are separate answers. NONE is passed on as the name yet turns the menu
    // off, while a field without CONTEXTTYPE has an empty name and still has a menu.
    const struct
    {
        const char* name;
        const char* kind;
        bool menu;
    } controls[] = {{"db", "DB", true}, {"keins", "NONE", false}, {"frei", "", true}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        s3InputHandlerBase* handler = widgetNamed(frame, QString::fromLatin1(c.name))->inputHandler();
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->contextMenuName(), s3String(c.kind));
        EXPECT_EQ(handler->hasContextMenu(), c.menu);
    }

    // The narrow content would cut the long title: the dialog is as wide as the title needs.
    const QSize built = frame->frameSize();
    // Compares with the width of the title's text alone, a lower bound that leaves out the title
    // bar's buttons and borders.
    EXPECT_GE(frame->size().width(), QFontMetrics(QApplication::font()).horizontalAdvance(frame->windowTitle()));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    frame->setFrameSize(built + QSize(150, 90));
    // The window system may apply the new size later. Without this wait the frame could still have
    // its built size when the command is sent, and the last check would pass although nothing had
    // been put back.
    ASSERT_TRUE(waitFor([&] { return frame->frameSize() == built + QSize(150, 90); }));
    // Sends the command by name, as the menu entry would, so the test needs no open menu. Both
    // width and height were changed before, so the wait below succeeds only when both are back.
    s3ProcessMenuCommand(frame, s3String("AnsichtDefaultSize"));
    EXPECT_TRUE(waitFor([&] { return frame->frameSize() == built; })) << "View > Default size";
}
