// A form of every container kind in one window, in both looks: a notebook
// with labelled fields on its first page, a month calendar, and a splitter
// whose second pane scrolls its fields. With WINVYX_SCREENSHOTS set, the
// window is saved there as a person sees it.
#include "frame_support.h"
#include "generator_support.h"

#include "gdi/s3commonstyle.h"

#include "widget/calendar/s3calendarwin.h"
#include "widget/notebook/s3notebookwin.h"
#include "widget/pane/s3scrollpanewin.h"
#include "widget/splitter/s3splitter.h"
#include "widget/splitter/s3splitterwin.h"
#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"

#include <core/s3messagedictionary.h>

#include "../../support/testsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives the tests two ways to a form: label, field and labelledFields place single widgets by hand
// at fixed positions, while showLayout builds a whole screen from layout text. Both follow the
// look in the test parameter.
class ContainersForm : public ::testing::TestWithParam<Look>
{
protected:
    bool native() const { return GetParam() == Look::Native; }

    s3IWidget* label(s3IWidget* parent, const char* text, const QRect& rect)
    {
        // Both looks use the same widget type here; the native one additionally needs its control
        // created before text and geometry are set.
        auto* w = new s3Widget<s3StaticTextKind>(parent);
        if (native())
            w->create();
        w->setText(s3String(QString::fromUtf8(text)));
        w->setGeometry(rect);
        w->show();
        return w;
    }
    s3IWidget* field(s3IWidget* parent, const char* value, const QRect& rect)
    {
        s3IWidget* w = nullptr;
        if (native()) {
            auto* edit = new s3Widget<s3EditControlKind>(parent);
            edit->setFocusPolicy(Qt::StrongFocus);
            // The border bit is added to the style before create(), so that the control is created
            // with it. The zWindow qualification picks the window style bits instead of another
            // style member.
            edit->zWindow::setStyle(edit->zWindow::style() | WS_BORDER);
            edit->create();
            w = edit;
        } else {
            w = new s3Widget<s3LineEditKind>(parent);
        }
        w->setGeometry(rect);
        w->setText(s3String(QString::fromUtf8(value)));
        // A field on a native notebook page is handed to the page rather than shown here. The cast
        // gives null for other parents, the Qt look's pages among them, and those fields show at
        // once.
        if (auto* page = dynamic_cast<s3NoteBookPageWin*>(parent))
            page->addPendingChild(w);
        else
            w->show();
        return w;
    }
    // A generated screen of the look, shown; null (with a failure) when the
    // layout does not build or the window never shows.
    std::unique_ptr<s3DocWindow> showLayout(const char* layout)
    {
        QString error;
        // The unique_ptr owns the screen from here on, so the early return for a window that is
        // not exposed also deletes it.
        std::unique_ptr<s3DocWindow> screen(buildLayout(QString::fromUtf8(layout), GetParam(), &error));
        if (!screen) {
            // ADD_FAILURE records the failure and lets the function return null; the ASSERT macros
            // return without a value and would not compile in a function that returns a pointer.
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        screen->show();
        // Exposure belongs to the top-level window, hence window() rather than the widget itself.
        if (!QTest::qWaitForWindowExposed(shownWidget(screen.get())->window())) {
            ADD_FAILURE() << "the screen never shows";
            return nullptr;
        }
        // Lets events already queued, such as layout and paint requests, run before a caller
        // measures or grabs the screen.
        QApplication::processEvents();
        return screen;
    }
    void labelledFields(s3IWidget* parent, const std::vector<std::pair<const char*, const char*>>& rows, int x, int y,
                        int width = 200)
    {
        // Rows are 32 apart: a field 24 high and a gap of 8. With x 12 and y 14 the second row's
        // field starts at (96, 46) and its label at (12, 49), 3 lower to line up with the text.
        // The label is made before its field, so a parent that holds nothing else has the first
        // row's field as child 1.
        for (const auto& row : rows) {
            label(parent, row.first, QRect(x, y + 3, 80, 20));
            field(parent, row.second, QRect(x + 84, y, width, 24));
            y += 32;
        }
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ContainersForm, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ContainersForm, NotebookCalendarSplitterAndScrollPaneMakeOneForm)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    // The program's own style draws the Qt look, as in the program; the test
    // program's style comes back afterwards.
    const QString styleBefore = QApplication::style()->objectName();
    // QApplication takes ownership of the new style and deletes the one it replaces. That is why
    // the old style is remembered by name and created again at the end instead of being kept as a
    // pointer.
    QApplication::setStyle(new s3CommonStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    auto* model = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(GetParam(), model, QRect(60, 60, 800, 540));
    frame->setTitle(s3String("Kunde"));

    // The notebook: the address page with its fields, two further pages.
    const QRect bookRect(10, 10, 380, 220);
    s3NoteBook* book = native() ? new s3NoteBookWin(frame, bookRect, s3String("book"))
                                : new s3NoteBook(frame, bookRect, s3String("book"));
    s3NoteBookPage* pages[3] = {};
    const char* names[] = {"Adresse", "Bankverbindung", "Konto"};
    // The same string serves twice in each page's constructor. The pages join the book while still
    // empty; their fields follow below.
    for (int i = 0; i < 3; ++i) {
        const s3String n = QString::fromLatin1(names[i]);
        pages[i] = native() ? new s3NoteBookPageWin(book, n, n, s3String()) : new s3NoteBookPage(book, n, n, s3String());
        book->addPage(pages[i], false);
    }
    labelledFields(pages[0], {{"Name:", "M\u00fcller GmbH"}, {"Stra\u00dfe:", "Hauptstra\u00dfe 12"}, {"Ort:", "Hamburg"}},
                   12, 14);
    labelledFields(pages[1], {{"IBAN:", "DE02 1203 0000 0000 2020 51"}}, 12, 14);
    // Child 0 is the label and child 1 the field. value() gives null when the index is out of
    // range, which the ASSERT_TRUE(iban) further down turns into a failure instead of a crash.
    s3IWidget* iban = pages[1]->children().value(1);
    // The mark is what adds the star to the third tab's text, checked below as "Konto *".
    pages[2]->setMarked(true);
    book->updateTabBarVisibility();
    book->show();

    // The calendar.
    s3Calendar* calendar = native() ? new s3CalendarWin(frame) : new s3Calendar(frame);
    calendar->setGeometry(QRect(400, 10, 320, 250));
    calendar->setDateText(s3String("20241214"));
    calendar->show();
    // The dialog sizes the calendar's place from its size hint once shown.
    calendar->setGeometry(QRect(QPoint(400, 10), calendar->sizeHint()));

    // The splitter: notes on the left, a scrolling list of fields on the right.
    const QRect splitRect(10, 280, 770, 220);
    s3IWidget* splitter = nullptr;
    s3IWidget* left = nullptr;
    s3IWidget* right = nullptr;
    // The two looks set their panes up differently, but both end with widths of 260 and 504, which
    // leaves 6 of the splitter's 770 pixels.
    if (native()) {
        auto* s = new s3SplitterWin(frame, splitRect, true, true);
        left = new s3Pane(s);
        left->setGeometry(QRect(0, 0, 260, 220));
        // left is held as a general widget, so the cast is needed to reach the pane's create().
        // The pane has to exist as a native control before fields are put on it.
        static_cast<s3Pane*>(left)->create();
        auto* scroll = new s3ScrollPaneWin(s);
        scroll->setGeometry(QRect(0, 0, 504, 220));
        right = scroll;
        splitter = s;
    } else {
        auto* s = new s3Splitter(frame, splitRect, true, true);
        left = new s3Pane(s);
        right = new s3Pane(s);
        // The order of these two calls decides which pane lies on the left, and setSizes hands out
        // its widths in that order, so it follows them.
        s->addWidget(left->qWidget());
        s->addWidget(right->qWidget());
        s->setSizes({260, 504});
        splitter = s;
    }
    // The narrower fields keep to the left pane: 10 + 84 + 150 ends at 244, inside its width of
    // 260. The default width of 200 would end at 294.
    labelledFields(left, {{"Kunde:", "4711"}, {"Betreuer:", "Schmidt"}}, 10, 12, 150);
    std::vector<std::pair<const char*, const char*>> rows = {
        {"Telefon:", "040 123456"}, {"Telefax:", "040 123457"}, {"E-Mail:", "info@mueller.de"}, {"Web:", "www.mueller.de"}, {"Branche:", "Gro\u00dfhandel"}, {"Umsatz:", "1.250.000,00"}};
    labelledFields(right, rows, 10, 12);
    left->show();
    right->show();
    // Null in the Qt look, which takes the other branch. Either way the splitter is finished only
    // after both panes exist and hold their fields.
    if (auto* s = s3IWidget::toSplitterWin(splitter)) {
        s->initPanes();
        // The 12 repeats the top offset passed to labelledFields and the 32 its row step, so six
        // rows ask for 12 + 192 = 204. A change to either there has to be made here too.
        static_cast<s3ScrollPaneWin*>(right)->setSizeHint(QSize(504, 12 + 32 * int(rows.size())));
        static_cast<s3ScrollPaneWin*>(right)->setScrollBars(false, true);
    } else {
        static_cast<s3Splitter*>(splitter)->setupStretch();
    }
    splitter->show();

    QWidget* shown = shownWidget(frame);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
    // The condition is never met, so this simply lets the whole timeout pass, giving late layout
    // and painting time to settle before the checks and pictures.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(book->currentPage(), pages[0]);
    EXPECT_EQ(book->noteBookBase()->tabText(2), s3String("Konto *"));
    EXPECT_EQ(calendar->dateText(), s3String("20241214"));
    EXPECT_GT(right->geometry().left(), left->geometry().right()) << "the panes lie side by side";
    // A flagged field on the second page marks its tab in the Qt look; the
    // native tabs show no marker.
    QWidget* tabs = native() ? inputWidget(book->noteBookBase()) : book->noteBookBase()->tabBar();
    // The picture before the change. Nothing but the indicator may change between the two grabs,
    // or the comparison would measure something else.
    const QImage unmarked = tabs->grab().toImage();
    ASSERT_TRUE(iban);
    iban->setMandatoryIndicatorOnNoteBookPage(true);
    // The flag was set on the field; reading it from the page shows that it travelled up to the
    // page holding the field.
    EXPECT_TRUE(pages[1]->mandatoryIndicatorOnNoteBookPage());
    tabs->repaint();
    const QImage marked = tabs->grab().toImage();
    // Tests both directions: the pictures must differ in the Qt look and be identical in the
    // native one.
    EXPECT_EQ(marked != unmarked, !native());
    const QImage image = shown->grab().toImage();
    // The calendar's selected day and the fields' text draw in strong colours.
    int dark = 0;
    // Samples every second pixel both ways, a quarter of the picture. A window of 800 by 540 gives
    // 400 * 270 = 108000 samples at a scale of one, so the 500 dark ones asked for are under half
    // a percent, far more than an empty form would show.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
    EXPECT_GT(dark, 500) << "texts, tabs and the month are drawn";
    if (!dir.isEmpty()) {
        waitFor([] { return false; }, 300);
        QImage saved = shown->grab().toImage();
        // On X11 the picture is cut from the screen itself, with frameGeometry taking in the
        // window manager's title bar and border. Elsewhere the widget's own rendering, without
        // that frame, is saved.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QRect outer = shown->frameGeometry();
            saved = QGuiApplication::primaryScreen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
        }
        saved.save(dir + QStringLiteral("/containers.%1.png").arg(QLatin1String(lookName(GetParam()))));
    }
    // The frame goes before the style is switched back, so its widgets are gone when the style
    // they were drawn with is deleted.
    delete frame;
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}

// A server's screen with a notebook, a calendar and a splitter, as the
// generator builds it: every part shows, the notebook's first page with its
// fields, the calendar its month and the splitter both panes.
TEST_P(ContainersForm, AGeneratedScreenShowsItsNotebookCalendarAndSplitter)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    const QString styleBefore = QApplication::style()->objectName();
    QApplication::setStyle(new s3CommonStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    const char* const layout =
        "FRAME NAME \"kunde\" TEXT \"Kunde\" GRID_LAYOUT 2 DIM 96 30;\n"
        "  NOTEBOOK NAME \"seiten\" FILL_BOTH;\n"
        "    PAGE NAME \"adresse\" TEXT \"Adresse\" GRID_LAYOUT 2 SELECTED;\n"
        "      STATIC TEXT \"Name:\"; EDIT NAME \"name\" DIM 24 1 TEXT \"M\u00fcller GmbH\";\n"
        "      STATIC TEXT \"Ort:\"; EDIT NAME \"ort\" DIM 24 1 TEXT \"Hamburg\";\n"
        "    END\n"
        "    PAGE NAME \"bank\" TEXT \"Bank\" GRID_LAYOUT 2;\n"
        "      STATIC TEXT \"IBAN:\"; EDIT NAME \"iban\" DIM 24 1;\n"
        "    END\n"
        "  END\n"
        "  CALENDAR NAME \"termin\" TEXT \"20241214\";\n"
        "  SPLIT_V NAME \"teilung\" HSPAN END FILL_BOTH;\n"
        "    PANE NAME \"links\" GRID_LAYOUT 2; STATIC TEXT \"Notiz:\"; EDIT NAME \"notiz\" DIM 20 1 TEXT \"Lieferung Montag\"; END\n"
        "    PANE NAME \"rechts\" GRID_LAYOUT 2; STATIC TEXT \"Kontakt:\"; EDIT NAME \"kontakt\" DIM 20 1 TEXT \"Frau Berg\"; END\n"
        "  END\n"
        "END\n";
    // showLayout has already recorded the reason for a failure; the assertion after it just ends
    // the test before the null screen is used.
    std::unique_ptr<s3DocWindow> screen = showLayout(layout);
    ASSERT_NE(screen, nullptr);
    QWidget* shown = shownWidget(screen.get());
    // The list mixes containers with fields inside them, so a container that shows while its
    // content stays hidden or empty fails as well. The trace names the widget at fault.
    for (const char* name : {"seiten", "name", "ort", "termin", "teilung", "rechts", "kontakt"}) {
        SCOPED_TRACE(name);
        s3IWidget* w = widgetNamed(screen.get(), QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->size().isEmpty());
    }
    // The field is built and found by name although its page is not selected; only its visibility
    // depends on the page.
    EXPECT_FALSE(widgetNamed(screen.get(), QStringLiteral("iban"))->isVisible()) << "the second page waits";
    const QImage image = shown->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
    EXPECT_GT(dark, 300) << "texts, tabs and the month are drawn";
    if (!dir.isEmpty()) {
        waitFor([] { return false; }, 300);
        QImage saved = shown->grab().toImage();
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const QRect outer = shown->frameGeometry();
            saved = QGuiApplication::primaryScreen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height()).toImage();
        }
        saved.save(dir + QStringLiteral("/generated.%1.png").arg(QLatin1String(lookName(GetParam()))));
    }
    // The unique_ptr would otherwise keep the screen alive until the end of the test, past the
    // change of style below.
    screen.reset();
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}

// The grid gives a generated calendar its natural size (its month view whole,
// with the margin around it) and a splitter the room its panes' fields ask
// for, side by side and one above the other.
TEST_P(ContainersForm, TheGridGivesCalendarAndSplitterTheirNaturalSize)
{
    const char* const layout =
        "FRAME NAME \"termine\" TEXT \"Termine\" GRID_LAYOUT 1;\n"
        "  CALENDAR NAME \"termin\" TEXT \"20241214\";\n"
        "  SPLIT_V NAME \"teilung\";\n"
        "    PANE NAME \"links\" GRID_LAYOUT 2; STATIC TEXT \"Notiz:\"; EDIT NAME \"notiz\" DIM 20 1; END\n"
        "    PANE NAME \"rechts\" GRID_LAYOUT 2; STATIC TEXT \"Kontakt:\"; EDIT NAME \"kontakt\" DIM 20 1; END\n"
        "  END\n"
        "  SPLIT_H NAME \"stapel\";\n"
        "    PANE NAME \"oben\" GRID_LAYOUT 2; STATIC TEXT \"Ort:\"; EDIT NAME \"ort\" DIM 20 1;\n"
        "      STATIC TEXT \"PLZ:\"; EDIT NAME \"plz\" DIM 8 1; END\n"
        "    PANE NAME \"unten\" GRID_LAYOUT 2; STATIC TEXT \"Land:\"; EDIT NAME \"land\" DIM 20 1; END\n"
        "  END\n"
        "END\n";
    std::unique_ptr<s3DocWindow> screen = showLayout(layout);
    ASSERT_NE(screen, nullptr);

    auto* calendar = dynamic_cast<s3Calendar*>(widgetNamed(screen.get(), QStringLiteral("termin")));
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(calendar->calendar(), nullptr);
    // The expected size comes from the inner month view, not from a fixed number, so the check
    // holds whatever font or style is in use.
    const QSize month = calendar->calendar()->minimumSizeHint();
    ASSERT_FALSE(month.isEmpty());
    // The margin counts on both sides: one of 4 by 4 would make the hint 8 wider and 8 higher than
    // the month. The size checks below allow more, as a grid cell may be larger than the hint.
    EXPECT_EQ(calendar->sizeHint(), month + 2 * calendar->margin());
    EXPECT_GE(calendar->size().width(), calendar->sizeHint().width());
    EXPECT_GE(calendar->size().height(), calendar->sizeHint().height());
    EXPECT_GE(static_cast<s3IWidget*>(calendar->calendar())->size().height(), month.height()) << "the month shows whole";

    for (const char* name : {"notiz", "kontakt", "ort", "plz", "land"}) {
        SCOPED_TRACE(name);
        s3IWidget* field = widgetNamed(screen.get(), QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        s3IWidget* pane = field->parentIWidget();
        s3IWidget* splitter = pane->parentIWidget();
        // A field's geometry is relative to its pane and the pane's to the splitter, so adding the
        // pane's corner gives splitter coordinates: a field at (5, 5) in a pane at (200, 0) lies
        // at (205, 5).
        const QRect inSplitter = field->geometry().translated(pane->geometry().topLeft());
        EXPECT_GE(field->size().height(), 18) << "a field one line high";
        EXPECT_TRUE(QRect(QPoint(0, 0), splitter->size()).contains(inSplitter))
            << "the field lies whole inside its splitter";
        EXPECT_TRUE(QRect(QPoint(0, 0), pane->size()).contains(field->geometry())) << "and inside its pane";
    }
    s3IWidget* across = widgetNamed(screen.get(), QStringLiteral("stapel"));
    s3IWidget* top = widgetNamed(screen.get(), QStringLiteral("oben"));
    s3IWidget* bottom = widgetNamed(screen.get(), QStringLiteral("unten"));
    // The panes of a SPLIT_H lie one above the other, so their heights add up; whatever is left
    // over is room for the bar.
    EXPECT_GE(across->size().height(), top->size().height() + bottom->size().height()) << "both panes fit";
    EXPECT_GT(top->size().height(), bottom->size().height()) << "the upper pane holds two rows";
    // The grid gives each splitter the size it asks for, bar and gaps included.
    for (const char* name : {"teilung", "stapel"}) {
        SCOPED_TRACE(name);
        s3IWidget* splitter = widgetNamed(screen.get(), QString::fromLatin1(name));
        EXPECT_GE(splitter->size().height(), splitter->sizeHint().height());
        EXPECT_GE(splitter->size().width(), splitter->sizeHint().width());
    }
}

// A field that fills its pane's row ends a spacing short of the window's
// right edge, as the indent keeps it off the left edge; NORIGHTMARGIN lets a
// pane's cells reach its edge.
TEST_P(ContainersForm, AFieldThatFillsItsPaneKeepsItsDistanceToTheRightEdge)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    const char* const layout =
        "DIALOG NAME \"anmeldung\" TEXT \"Anmeldung\" GRID_LAYOUT 1 NOMARGINS NOVERTSPACING;\n"
        "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL NOMARGINS NOVERTSPACING;\n"
        "  PANE NAME \"paneLogin\" GRID_LAYOUT 2 FILL_HORIZONTAL;\n"
        "    STATIC NAME \"lbenutzer\" TEXT \"Benutzer:\" VINDENT 10; EDIT NAME \"username\" DIM 30 1 FILL_HORIZONTAL VINDENT 10;\n"
        "    STATIC TEXT \"Kennwort:\"; EDIT NAME \"passwort\" PASSWORD DIM 30 1 FILL_HORIZONTAL;\n"
        "  END\n"
        "  PANE NAME \"buttonPane\" GRID_LAYOUT 3 FILL_HORIZONTAL;\n"
        "    GRIDSPACE FILL_HORIZONTAL;\n"
        "    BUTTON NAME \"ExecuteLogon\" TEXT \"Anmelden\" SELECTED VINDENT 5;\n"
        "    BUTTON NAME \"FileCancelClose\" TEXT \"Abbrechen\" VINDENT 5;\n"
        "  END\n"
        "  PANE NAME \"buendig\" GRID_LAYOUT 1 FILL_HORIZONTAL NORIGHTMARGIN;\n"
        "    EDIT NAME \"bemerkung\" DIM 30 1 FILL_HORIZONTAL;\n"
        "  END\n"
        "END\n"
        "END\n";
    std::unique_ptr<s3DocWindow> screen = showLayout(layout);
    ASSERT_NE(screen, nullptr);
    QWidget* shown = shownWidget(screen.get());
    auto rectOf = [&](const char* name) {
        // Gives the widget's rectangle in the window's coordinates, so that widgets in different
        // panes can be compared. A missing name is reported and yields an empty rectangle; an
        // ASSERT could not be used, since the lambda returns a value.
        s3IWidget* w = widgetNamed(screen.get(), QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        const QWidget* q = w ? shownWidget(w) : nullptr;
        return q ? QRect(q->mapTo(shown, QPoint(0, 0)), q->size()) : QRect();
    };
    // The label's indent is the spacing the field keeps on the right.
    const int spacing = rectOf("lbenutzer").left() - rectOf("paneLogin").left();
    // With a spacing of zero the equalities below would also hold for fields that touch the edge,
    // and the test would prove nothing.
    ASSERT_GT(spacing, 0);
    // The window's own pane holds the whole client area (NOMARGINS).
    const int right = rectOf("paneCentralWidget").right() + 1;
    // Two fields and a button stand for the rule. The button ends its row on the right because the
    // GRIDSPACE before it takes up the free width.
    for (const char* name : {"username", "passwort", "FileCancelClose"}) {
        SCOPED_TRACE(name);
        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1 on
        // both edges. In a window 400 wide, a field at 40 with a width of 355 ends at 395 and
        // leaves 5.
        EXPECT_EQ(right - (rectOf(name).right() + 1), spacing);
    }
    EXPECT_EQ(rectOf("bemerkung").right() + 1, right) << "NORIGHTMARGIN: the field reaches the edge";
    if (!dir.isEmpty()) {
        waitFor([] { return false; }, 300);
        shown->grab().save(dir + QStringLiteral("/panemargin.%1.png").arg(QLatin1String(lookName(GetParam()))));
    }
}

// A tab's mnemonic selects its page. A native page takes part in the window's
// mnemonics while its notebook shows, even while it is hidden, and its click
// selects it; in the Qt look Alt with the character does it.
TEST_P(ContainersForm, AltWithATabsMnemonicSelectsItsPage)
{
    // The ampersand marks the character after it as the mnemonic: A for the first page, B for the
    // second.
    const char* const layout =
        "FRAME NAME \"kunde\" TEXT \"Kunde\" GRID_LAYOUT 1;\n"
        "  NOTEBOOK NAME \"seiten\" FILL_BOTH;\n"
        "    PAGE NAME \"adresse\" TEXT \"&Adresse\" GRID_LAYOUT 2 SELECTED;\n"
        "      STATIC TEXT \"Name:\"; EDIT NAME \"name\" DIM 24 1;\n"
        "    END\n"
        "    PAGE NAME \"bank\" TEXT \"&Bank\" GRID_LAYOUT 2;\n"
        "      STATIC TEXT \"IBAN:\"; EDIT NAME \"iban\" DIM 24 1;\n"
        "    END\n"
        "  END\n"
        "END\n";
    std::unique_ptr<s3DocWindow> screen = showLayout(layout);
    ASSERT_NE(screen, nullptr);
    auto* book = dynamic_cast<s3NoteBook*>(widgetNamed(screen.get(), QStringLiteral("seiten")));
    ASSERT_NE(book, nullptr);
    s3IWidget* address = widgetNamed(screen.get(), QStringLiteral("adresse"));
    s3IWidget* bank = widgetNamed(screen.get(), QStringLiteral("bank"));
    ASSERT_NE(bank, nullptr);
    // The second page must not be current yet, or the check at the end would pass without any
    // mnemonic having worked.
    ASSERT_EQ(book->currentPage(), address);
    EXPECT_FALSE(bank->isVisible());
    if (native()) {
        EXPECT_TRUE(bank->mnemonicEnabled()) << "hidden, but its notebook shows";
        EXPECT_EQ(bank->mnemonic(), QChar('B'));
        EXPECT_TRUE(bank->click());
    } else {
        s3IWidget* name = widgetNamed(screen.get(), QStringLiteral("name"));
        // The key goes to a field on the first page, as when a person is typing there, so the
        // notebook has to react although the focus lies inside one of its pages.
        inputWidget(name)->setFocus();
        QApplication::processEvents();
        QTest::keyClick(inputWidget(name), Qt::Key_B, Qt::AltModifier);
        // The result is ignored on purpose: after a timeout the comparison of the current page
        // below reports the failure.
        waitFor([&] { return book->currentPage() == bank; }, 1000);
    }
    EXPECT_EQ(book->currentPage(), bank);
    EXPECT_TRUE(bank->isVisible());
    EXPECT_TRUE(widgetNamed(screen.get(), QStringLiteral("iban"))->isVisible());
    if (native()) {
        // The first page is hidden already, since the second is now current. Hiding the book takes
        // away the other condition that kept its mnemonic enabled.
        book->hide();
        EXPECT_FALSE(address->mnemonicEnabled()) << "neither the page nor its notebook shows";
    }
}
