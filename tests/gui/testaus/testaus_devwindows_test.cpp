/*
 * Opens the console's developer windows in the native and the Qt look and checks what they show
 * and how they react to keys, mouse and wheel. A window is reached in one of two ways: a command
 * is chosen in the console's menu and the top-level windows are polled until the title appears, or
 * a test function is called directly and hands back the event model. The fixture switches the
 * current directory to the project's client data for the length of a test. The icon screen tests
 * need no console: they build small files in a temporary folder and compare the generated layout
 * text piece by piece.
 */
#include "buildpaths.h"
#include "testaus/s3fontimageviewer.h"
#include "testaus/s3testchart.h"
#include "testaus/s3testicons.h"
#include "testaus/s3testscreens.h"
#include "testaus/s3testwidgets.h"
#include "testaus/testauseventmodel.h"

#include "console_support.h"
#include "../../support/dialog_support.h"
#include "filedialog_support.h"
#include "frame/s3docwindow.h"
#include "../../support/testsupport.h"
#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappane.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"
#include "widget/tree/s3tree.h"
#include "widget_support.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The shown top-level window with that title, or null.
QWidget* shownWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title)
            return w;
    return nullptr;
}

// The shown chart test windows, oldest first.
QList<s3DocWindow*> chartWindows();

// Finds a frame by its exact title among the visible top-level widgets, skipping widgets that do
// not lead to an s3DocWindow. Null means "not yet", not a failure, so the tests can poll it
// through waitFor. With several frames of one title it returns whichever comes first in Qt's list;
// use chartWindows() where that matters.
s3DocWindow* shownFrame(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->windowTitle() == title)
                return frame;
    return nullptr;
}

// Collects the frames by title, because the chart windows all carry the same one. The contains()
// test keeps a frame from being counted twice should two top-level widgets lead to it, and the
// tests rely on the exact count.
QList<s3DocWindow*> chartWindows()
{
    QList<s3DocWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->windowTitle() == "s3ChartContainer - Test" && !windows.contains(frame))
                windows.append(frame);
    return windows;
}

// The console opened in test mode over the project's test layouts, in each
// look of the session.
class DeveloperWindows : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this test the
        // code below would run on with a half-prepared console.
        if (HasFatalFailure())
            return;
        // Remembered before the change, since the current directory belongs to the whole process
        // and the tests after this one would inherit it.
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
    }
    void TearDown() override
    {
        // The console is taken down while the client data is still the current directory; only
        // then is the old directory put back.
        ConsoleFixture::TearDown();
        QDir::setCurrent(m_previous);
    }

private:
    QString m_previous;
};

// Escape as a person presses it in the window.
void pressEscape(s3DocWindow* frame)
{
    // Sends the key to the widget with the focus, but only if that lies in the frame's own window.
    // If the focus is nowhere or in another window, such as the console, the frame's widget gets
    // the key, so Escape cannot go to the wrong window.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != shownWidget(frame)->window())
        target = shownWidget(frame);
    QTest::keyClick(target, Qt::Key_Escape);
}

} // namespace

TEST_P(DeveloperWindows, EveryScreenOfTheMenusOpensInTheLookAndClosesWithEscape)
{
    const struct
    {
        const char* command;
        const char* title;
    } screens[] = {
        {"ScreenGridLayout_1", "Gridlayout 1"},
        {"ScreenGridLayout_2", "Gridlayout 2"},
        {"ScreenGridLayout_3", "Gridlayout 3"},
        {"ScreenColorTest", "Farbtest"},
        {"WidgetTest", "Widget-Test"},
        {"WidgetTest2", "Widget-Test 2"},
        {"WidgetTestSplitter", "Splitter-Test"},
        {"ScreenXX", "xx"},
        {"ControlAnimatedImagePane", "s3AnimatedImagePane"},
        {"ControlBitmapPane", "s3BitmapPane"},
        {"ControlBrowser", "s3Browser - Test"},
        {"ResourceIcons", "Icontest"},
        {"ResourceStandardIcons", "Standard-Icons"},
        {"ResourceVozuIcons", "vozu-Icons"},
        {"ResourceToolBarIcons", "Toolbar-Test"},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.command);
        chooseFromMenu(m_console, s.command);
        s3DocWindow* frame = nullptr;
        // The lambda stores what it finds in the outer variable, so frame is set as soon as the
        // wait succeeds. On a timeout the assertion ends the whole test and the remaining screens
        // are not tried.
        ASSERT_TRUE(waitFor([&] { return (frame = shownFrame(QString::fromUtf8(s.title))) != nullptr; }));
        EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
        screenshot(frame, picture(s.command).c_str());
        // Closing frees the window and its model.
        QPointer<QObject> window(frame->qObject());
        // Both guards must be taken before Escape: a QPointer turns null when its object is
        // destroyed, while the plain frame pointer may be dangling from then on and must not be
        // used again.
        QPointer<s3EventModel> model(frame->eventModel());
        pressEscape(frame);
        // Polled, because the destruction may happen only when control is back in the event loop.
        // Waiting here also keeps a closed screen from being around when the next one is looked
        // up.
        EXPECT_TRUE(waitFor([&] { return window.isNull() && model.isNull(); }));
    }
}

TEST_P(DeveloperWindows, AnimatedImagePlaysTheTypedFileAndIgnoresOtherReturns)
{
    auto* model = dynamic_cast<s3TestAnimatedImagePaneEventModel*>(test_animatedImagePane());
    // Null covers both a screen that did not open and a model of another class, since dynamic_cast
    // gives null for either.
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->imagePane(), nullptr);
    ASSERT_NE(model->imageEdit(), nullptr);
    EXPECT_EQ(model->imageEdit()->text(), s3String(":/images/vozu-loader.gif"));

    // Return in the field loads what it shows.
    s3DocWindow* frame = model->aktFrame();
    QWidget* window = shownWidget(frame)->window();
    QWidget* edit = clickTarget(model->imageEdit());
    // Keys reach the field reliably only in an active window, so the window is activated first,
    // and the click counts only once the frame names the field as its focus. It is used again
    // after the file chooser, which may have taken the activation away.
    const auto clickIntoField = [&] {
        window->activateWindow();
        EXPECT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return frame->newFocus() == model->imageEdit(); }));
    };
    clickIntoField();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return model->imagePane()->movie()->fileName() == ":/images/vozu-loader.gif"; }));
    EXPECT_TRUE(model->imagePane()->movie()->isValid());
    EXPECT_GT(model->imagePane()->movieSize().width(), 0);
    screenshot(model->aktFrame(), picture("animatedimage").c_str());

    // The file chooser cancelled leaves field and pane as they were.
    auto cancelled = answerFileDialog(QString());
    // The answer is prepared before this click, because the chooser opens as a result of it and
    // has to find someone to answer it.
    ASSERT_TRUE(clickNamed(frame, "openButton"));
    ASSERT_TRUE(waitFor([&] { return cancelled->done; }));
    EXPECT_TRUE(cancelled->shown);
    EXPECT_EQ(cancelled->title, "Open images");
    EXPECT_EQ(model->imageEdit()->text(), s3String(":/images/vozu-loader.gif"));
    EXPECT_EQ(model->imagePane()->movie()->fileName(), ":/images/vozu-loader.gif");

    // A file that is no movie replaces the one shown; it does not end anything.
    clickIntoField();
    // Selects the old path, so that the typed name replaces it instead of being added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "gibtsnicht.gif");
    QTest::keyClick(edit, Qt::Key_Return);
    // QMovie keeps the name of a file it cannot read, so the name shows that the new file was
    // taken and isValid() below shows that it could not be played.
    EXPECT_TRUE(waitFor([&] { return model->imagePane()->movie()->fileName() == "gibtsnicht.gif"; }));
    EXPECT_FALSE(model->imagePane()->movie()->isValid());
}

TEST_P(DeveloperWindows, TreeScreenShowsItsTenRowsAtTheirLevels)
{
    s3EventModel* model = test_tree();
    ASSERT_NE(model, nullptr);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    // The result is null both when no widget is called "baum" and when the one found is not an
    // s3Tree, so the next assertion covers both.
    auto* tree = dynamic_cast<s3Tree*>(s3FrameWidgetNamed(frame, QStringLiteral("baum")));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->isNativeWindows(), GetParam() == Look::Native);
    EXPECT_EQ(tree->getCount(), 10);
    QString dump;
    QTextStream stream(&dump);
    ASSERT_TRUE(tree->dumpItems(stream));
    stream.flush();
    // The blank at the end of "Item 2 with space at end " belongs to the expected text: a tree
    // that trims its labels fails here.
    for (const char* text : {"Node expanded", "Item 2 with space at end ", "Item 4 no tooltip",
                             "Node without children default icon"})
        EXPECT_TRUE(dump.contains(QString::fromLatin1(text))) << text << "\n"
                                                              << dump.toStdString();
    screenshot(frame, picture("tree").c_str());
}

TEST_P(DeveloperWindows, ToolBarScreenShowsTenBarsOfTenButtons)
{
    s3EventModel* model = test_toolBarIcons();
    ASSERT_NE(model, nullptr);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    const QStringList names = s3ToolBarIconNames(s3String(":webfont/webfont/vozu-UI-icon-font.json"));
    ASSERT_GT(names.size(), 10);
    // Compared without regard to case, because the prefix may be written in capitals, as in
    // "TOOLBAR:Gross" of the layout test below.
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith("toolbar:", Qt::CaseInsensitive)) << name.toStdString();
    // Ten bars, each shown across the window above the OK button.
    QList<s3IWidget*> bars;
    // Searches the whole object tree below the frame and accepts either tool bar class, so one
    // loop serves both looks. Several objects may lead to the same s3IWidget; contains() keeps
    // such a bar from being counted twice, which would break the count of ten.
    for (QObject* o : frame->qObject()->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(o))
            if ((dynamic_cast<s3ToolBar*>(w) != nullptr || dynamic_cast<s3ToolBarWin*>(w) != nullptr) &&
                !bars.contains(w))
                bars.append(w);
    EXPECT_EQ(bars.size(), 10);
    for (s3IWidget* bar : bars)
        EXPECT_TRUE(bar->isVisible() && bar->height() > 10 && bar->width() > frame->width() / 2)
            << bar->width() << "x" << bar->height() << " in " << frame->width() << "x" << frame->height();
    // The native window is as wide as its widest bar: no bar cuts its buttons.
    // (The Qt main window still folds the two bars with text buttons behind their extension.)
    if (GetParam() == Look::Native) {
        for (s3IWidget* bar : bars)
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << "in " << frame->width() << "x" << frame->height();
    }
    screenshot(frame, picture("toolbartest").c_str());
    // Escape closes it, as the OK button does.
    QPointer<s3EventModel> alive(model);
    pressEscape(frame);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(Looks, DeveloperWindows, ::testing::Values(Look::Native, Look::Qt), lookTestName);

// --- The generated layouts of the icon screens ---------------------------------

namespace {

// Writes count small valid images, bild000.png onwards, and returns them sorted by name. The three
// padded digits make the order by name the order by number: bild009 comes before bild010. The
// caller's folder must outlive the list, because the entries only refer to the files in it.
QList<QFileInfo> pngFiles(const QTemporaryDir& dir, int count)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int i = 0; i < count; ++i)
        image.save(dir.filePath(QStringLiteral("bild%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    return QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Counts with regard to case, so "TOOLBAR" does not match "toolbar:b0", and a piece that ends in a
// quote or semicolon does not match a longer name.
int occurrences(const QString& text, const QString& piece)
{
    return text.count(piece);
}

} // namespace

TEST(IconScreenLayouts, ColumnsOfTwentyFiveAndTheirIndents)
{
    // A column holds 25 entries. 60 files give 25 + 25 + 10, so three columns in the grid and
    // three with entries. Exactly 25 files fill one column, yet the grid is declared with two (25
    // / 25 + 1), which is why the two numbers are kept apart.
    const struct
    {
        int files;
        int gridColumns;
        int entryColumns;
    } cases[] = {{60, 3, 3}, {25, 2, 1}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        QTemporaryDir dir;
        const QList<QFileInfo> files = pngFiles(dir, c.files);
        // Makes sure that every image was written; otherwise the counts below would fail for a
        // reason that has nothing to do with the layout.
        ASSERT_EQ(files.size(), c.files);
        const QString text = s3VozuIconsLayoutText(files, false);
        EXPECT_TRUE(text.contains(QStringLiteral("PANE ID 0 GRID_LAYOUT %1 FILL_BOTH HINDENT NONE HSCROLL VSCROLL "
                                                 "COLOR 255 255 255;\n")
                                      .arg(c.gridColumns)));
        // Only the first column has the small indent and each further one the medium indent, so 60
        // files give one SMALL and two MEDIUM.
        EXPECT_EQ(occurrences(text, "HINDENT SMALL VINDENT 3;"), 1);
        EXPECT_EQ(occurrences(text, "HINDENT MEDIUM VINDENT 3;"), c.entryColumns - 1);
        EXPECT_EQ(occurrences(text, "IMAGE VINDENT 2 NAME"), c.files);
    }
    // One entry, exactly as the screen writes it, and the last column of 60 holds 10.
    QTemporaryDir dir;
    const QList<QFileInfo> files = pngFiles(dir, 60);
    const QString text = s3VozuIconsLayoutText(files, false);
    const QString first = QStringLiteral("IMAGE VINDENT 2 NAME \"bild000_image\" TEXT \"%1\" DIM 1 1 HINDENT NONE "
                                         "TRANSPARENTCOLOR CENTER VINDENT 2;\nSTATIC VINDENT 2 TEXT \"bild000\";\n"
                                         "NEWLINE;\n")
                              .arg(files.first().absoluteFilePath());
    EXPECT_TRUE(text.contains(first)) << text.left(600).toStdString();
    // The last medium indent opens the last column, so the text from there to the end holds just
    // that column: 60 - 2 * 25 = 10 entries.
    const QString last = text.mid(text.lastIndexOf("HINDENT MEDIUM VINDENT 3;"));
    EXPECT_EQ(occurrences(last, "STATIC VINDENT 2 TEXT"), 10);

    // Files that are no images are left out; an empty folder says so.
    QFile broken(dir.filePath("kaputt.png"));
    // The file has the right extension but plain text as its content, so leaving it out takes a
    // look into the file, not just at its name.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("kein Bild");
    broken.close();
    EXPECT_FALSE(s3VozuIconsLayoutText({QFileInfo(broken)}, false).contains("kaputt_image"));
    EXPECT_TRUE(s3VozuIconsLayoutText({}, false)
                    .contains("STATIC VINDENT 3 NAME \"errMsg\" TEXT \"no icons found\";\n"));
}

TEST(IconScreenLayouts, StandardIconsAndToolBarsAsWritten)
{
    const QString standard = s3StandardIconsLayoutText();
    EXPECT_TRUE(standard.startsWith(" DIALOG NAME \"IconBox\" TEXT \"Standard-Icons\" GRID_LAYOUT 1;\n"))
        << standard.left(200).toStdString();
    // The first arg() fills both places of %1 with the name, the second puts 15 into %2, so the
    // order of the two calls matters.
    for (const char* name : {"IDI_ERROR", "IDI_WARNING", "IDI_INFORMATION", "IDI_QUESTION"})
        EXPECT_TRUE(standard.contains(QStringLiteral("STATIC HINDENT 30 VINDENT %2 NAME \"%1\" TEXT \"%1\";\nNEWLINE;\n")
                                          .arg(QString::fromLatin1(name))
                                          .arg(15)))
            << name;
    // The product's logo is there even before the application has its icon; a large one sits higher.
    EXPECT_TRUE(standard.contains(
        QRegularExpression("IMAGE VALIGN TOP TRANSPARENTCOLOR HINDENT 30 VINDENT (10|15) NAME \"IDI_VOZU\"")))
        << standard.toStdString();
    EXPECT_FALSE(s3BitmapPane::iconForImageName("IDI_VOZU").isNull());
    EXPECT_TRUE(standard.contains("NEWLINE;\nGRIDSPACE VINDENT 15;\nNEWLINE;\n"));
    EXPECT_TRUE(standard.endsWith("END\nEND\nEND\n"));

    // 37 names (one with its prefix in capitals): button 38 starts over.
    QTemporaryDir dir;
    QString json = QStringLiteral("{\"webfonticons\":[{\"name\":\"icon:ok\"}");
    // "icon:ok" lacks the toolbar prefix and must be dropped. The loop adds b0 to b35, and the
    // entry after it makes 36 + 1 = 37 names.
    for (int i = 0; i < 36; ++i)
        json += QStringLiteral(",{\"name\":\"toolbar:b%1\"}").arg(i);
    json += QStringLiteral(",{\"name\":\"TOOLBAR:Gross\"}]}");
    QFile file(dir.filePath("font.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.toUtf8());
    file.close();
    const QStringList names = s3ToolBarIconNames(s3String(file.fileName()));
    ASSERT_EQ(names.size(), 37);
    // The names keep their order in the file and their spelling; the prefix in capitals is
    // recognised but not rewritten.
    EXPECT_EQ(names.last(), "TOOLBAR:Gross");
    const QString bars = s3ToolBarIconsLayoutText(names);
    EXPECT_TRUE(bars.startsWith(" DIALOG NAME \"Toolbar-Test\" TEXT \"Toolbar-Test\" GRID_LAYOUT 1 NOMARGINS "
                                "NOVERTSPACING;\nMENU NAME \"TOP\";\nITEM NAME \"dummy\";\nEND\n"
                                "TOOLBAR LARGEBUTTONS NOBORDER FILL_HORIZONTAL HINDENT NONE;\n"
                                "TOOLBUTTON RESOURCE \"toolbar:b0\" NAME \"dummy\" TEXT \"b0\";\n"))
        << bars.left(300).toStdString();
    EXPECT_EQ(occurrences(bars, "TOOLBAR LARGEBUTTONS"), 10);
    // Ten bars of ten buttons are filled whatever the number of names, by starting over when the
    // names run out.
    EXPECT_EQ(occurrences(bars, "TOOLBUTTON RESOURCE"), 100);
    // The 37th name lands on buttons 37 and 74; its next turn would be 111, past the last button.
    // The text of the button drops the prefix in either spelling.
    EXPECT_EQ(occurrences(bars, "RESOURCE \"TOOLBAR:Gross\" NAME \"dummy\" TEXT \"Gross\";"), 2);
    EXPECT_EQ(occurrences(bars, "RESOURCE \"toolbar:b0\""), 3); // buttons 1, 38 and 75
    // A single name fills every button; a broken file gives the menu without tool bars.
    EXPECT_EQ(occurrences(s3ToolBarIconsLayoutText({"toolbar:eins"}), "RESOURCE \"toolbar:eins\""), 100);
    // Truncated, so that nothing of the valid JSON is left behind the broken start.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"webfonticons\":[");
    file.close();
    EXPECT_TRUE(s3ToolBarIconNames(s3String(file.fileName())).isEmpty());
    EXPECT_FALSE(s3ToolBarIconsLayoutText({}).contains("TOOLBAR"));
}

// --- Chart test windows ----------------------------------------------------------

TEST_P(DeveloperWindows, GanttSampleAndChartFileOpenTheirTestWindows)
{
    chooseFromMenu(m_console, "ControlChart");
    s3DocWindow* gantt = nullptr;
    ASSERT_TRUE(waitFor([&] { return (gantt = shownFrame("s3ChartContainer - Test")) != nullptr; }));
    // Expected in both looks, unlike the screens above, whose kind follows the test parameter.
    EXPECT_TRUE(gantt->isNativeWindows());
    EXPECT_EQ(gantt->size(), QSize(1000, 700));
    s3Chart* chart = s3TestChartPane(gantt);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->chartControl(), nullptr);
    // A reference into the first window's chart, not a copy. It is read again after the second
    // window has opened, so the first must stay open until then.
    const s3ChartData& d = chart->chartControl()->data();
    EXPECT_EQ(d.gallery, s3ChartKind::Gantt);
    EXPECT_EQ(d.title, "Zeitplanung Entwicklung");
    EXPECT_EQ(d.axisY.min, 36002);
    EXPECT_EQ(d.axisY.max, 36366);
    EXPECT_EQ(d.axisY.step, 30);
    ASSERT_EQ(d.tableSeries, 5);
    ASSERT_EQ(d.tablePoints, 2);
    // Row 0 has four bars, row 1 five; bars start before they end.
    int shown[2] = {0, 0};
    // Five series in two rows make ten places, of which nine hold a bar; the empty one is marked
    // with s3ChartNoValue and has to be skipped before start and end are compared.
    for (int s = 0; s < 5; ++s)
        for (int row = 0; row < 2; ++row)
            if (d.value(s, row) != s3ChartNoValue) {
                ++shown[row];
                EXPECT_LT(d.startValue(s, row), d.value(s, row));
            }
    EXPECT_EQ(shown[0], 4);
    EXPECT_EQ(shown[1], 5);
    // This bar starts one below the axis minimum of 36002: the data keeps the value as given and
    // does not cut it to the axis.
    EXPECT_EQ(d.startValue(0, 0), 36001);
    EXPECT_EQ(d.value(4, 1), 36360);
    ASSERT_EQ(d.colors.size(), 10);
    EXPECT_EQ(d.colors.at(4), 0x01000000u + 31);
    screenshot(gantt, picture("chart-gantt").c_str());

    // A second run opens a second window with the same chart.
    chooseFromMenu(m_console, "ControlChart");
    ASSERT_TRUE(waitFor([&] { return chartWindows().size() == 2; }));
    EXPECT_EQ(s3TestChartPane(chartWindows().at(1))->chartControl()->data().values, d.values);

    // A chart file: a missing one shows the box over an empty window, a
    // UTF-16 one with a byte-order mark fills the chart.
    QTemporaryDir dir;
    const QString missing = dir.filePath("gibtsnicht.ref");
    chooseFromMenu(m_console, "ControlChartFromFile");
    answer("CHART_TEST", missing);
    s3DocWindow* error = nullptr;
    ASSERT_TRUE(waitFor([&] { return (error = visibleDialog("CHART_TEST_ERROR")) != nullptr; }));
    EXPECT_TRUE(clickButton(error, "ID_OK"));

    const QString file = dir.filePath("chart.ref");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QTextStream stream(&out);
    stream.setCodec("UTF-16LE");
    // Has to be set before the first text is written, because the mark stands at the very start of
    // the file. The umlaut in the title shows whether the file was decoded properly.
    stream.setGenerateByteOrderMark(true);
    stream << QStringLiteral("CHARTTYPE;BAR\nTITLECHART;Umsätze\nSTARTVALUES;Nord\nVALUE;1\nVALUE;3\n");
    stream.flush();
    out.close();
    // All chart windows share one title, so the new one can be told only by comparing with the
    // list taken before the command.
    const QList<s3DocWindow*> before = chartWindows();
    chooseFromMenu(m_console, "ControlChartFromFile");
    answer("CHART_TEST", file);
    s3DocWindow* filled = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (s3DocWindow* w : chartWindows())
            if (!before.contains(w))
                filled = w;
        return filled != nullptr;
    }));
    ASSERT_NE(s3TestChartPane(filled), nullptr);
    // The title is polled, so the test does not depend on the chart being filled by the time its
    // window is found.
    EXPECT_TRUE(waitFor([&] { return s3TestChartPane(filled)->chartControl()->data().title == "Umsätze"; }));
    EXPECT_EQ(visibleDialog("CHART_TEST_ERROR"), nullptr);
    screenshot(filled, picture("chart-file").c_str());
}

// --- Font and icon image viewer -----------------------------------------------

namespace {

// Looks a widget up by type and object name. A missing one is reported with its name but does not
// end the test, and null is returned, so a caller has to check for failures before it uses the
// pointer.
template <typename T>
T* child(QWidget* viewer, const char* name)
{
    T* w = viewer->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Deletes the old text explicitly instead of typing over the selection, so that an empty text
// works too: no key would be sent for it and the old content would stay.
void typeInto(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Builds a vertical wheel event over the middle of the view; a delta of 120 is one notch of a
// common mouse wheel. It goes to the viewport, where a scroll area receives its wheel events, and
// sendEvent returns after it is handled, so the zoom can be checked at once.
void ctrlWheel(QGraphicsView* view, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

// The colour of the icon's fully covered pixels.
QColor solidColor(const QImage& image)
{
    // Half-transparent pixels at the edges of the glyph are passed over, as their colour may be
    // blurred by smoothing. An image without a fully covered pixel gives an invalid QColor, which
    // equals none of the expected colours.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                return image.pixelColor(x, y);
    return QColor();
}

} // namespace

TEST_P(DeveloperWindows, FontImageViewerDrawsZoomsAndColoursTheIcon)
{
    chooseFromMenu(m_console, "FontImageViewer");
    QWidget* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = shownWindow("Font Image Viewer")) != nullptr; }));
    auto* viewer = qobject_cast<s3FontImageViewer*>(window);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->size(), QSize(800, 600));
    QLabel* zoom = child<QLabel>(viewer, "zoomLabel");
    auto* zoomView = child<QGraphicsView>(viewer, "zoomView");
    QLineEdit* name = child<QLineEdit>(viewer, "name");
    QLineEdit* width = child<QLineEdit>(viewer, "width");
    QLineEdit* height = child<QLineEdit>(viewer, "height");
    QLineEdit* color = child<QLineEdit>(viewer, "color");
    QLineEdit* background = child<QLineEdit>(viewer, "background");
    auto* update = child<QPushButton>(viewer, "Update pixmap");
    // child() reports a missing widget without stopping, so the test ends here before a null
    // pointer is used.
    ASSERT_FALSE(HasFailure());

    // The first icon: "toolbar:startpage", 16 x 16, eight times enlarged.
    EXPECT_EQ(name->text(), "toolbar:startpage");
    EXPECT_EQ(viewer->plainScene()->pixmap().size(), QSize(16, 16));
    EXPECT_EQ(zoom->text(), "Pixmap (800%)");
    EXPECT_FALSE(child<QLineEdit>(viewer, "fontFile")->text().isEmpty());
    EXPECT_FALSE(child<QLineEdit>(viewer, "descriptionFile")->text().isEmpty());
    screenshotOf(viewer, picture("fontimageviewer").c_str());

    // Ctrl + wheel zooms one step a notch, never below 1; nothing else zooms.
    ctrlWheel(zoomView, 120);
    EXPECT_EQ(zoom->text(), "Pixmap (900%)");
    // Half a notch, Ctrl together with Shift, and the wheel alone must each leave the factor at 9.
    ctrlWheel(zoomView, 60);
    ctrlWheel(zoomView, 120, Qt::ControlModifier | Qt::ShiftModifier);
    ctrlWheel(zoomView, 120, Qt::NoModifier);
    EXPECT_EQ(viewer->zoomScene()->scaleFactor(), 9);
    // Twelve notches down from 9 would lead to -3, so this runs into the lower limit and tries to
    // go past it several times.
    for (int i = 0; i < 12; ++i)
        ctrlWheel(zoomView, -120);
    EXPECT_EQ(viewer->zoomScene()->scaleFactor(), 1);
    EXPECT_EQ(zoom->text(), "Pixmap (100%)");

    // A width typed is the height too; Update draws it and zooms back to 8.
    typeInto(width, "24");
    EXPECT_EQ(height->text(), "24");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(viewer->plainScene()->pixmap().size(), QSize(24, 24));
    EXPECT_EQ(zoom->text(), "Pixmap (800%)");

    // Colours: a brand name, a Qt colour, and the placeholder for a word that is none.
    const struct
    {
        const char* text;
        QColor expected;
    } colours[] = {{"brandgreen", QColor(27, 186, 164)}, {"#ff0000", QColor(255, 0, 0)}, {"keineFarbe", Qt::black}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.text);
        typeInto(color, QString::fromLatin1(c.text));
        QTest::keyClick(color, Qt::Key_Return); // the default button draws
        EXPECT_EQ(solidColor(viewer->plainScene()->pixmap().toImage()), c.expected);
    }
    // Swapping twice gives back texts and placeholders.
    typeInto(background, "brandblack");
    auto* swap = child<QPushButton>(viewer, "Swap colors");
    // Text and placeholder move together: the colour field now shows the background's "brandblack"
    // and its placeholder "white".
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(color->text(), "brandblack");
    EXPECT_EQ(color->placeholderText(), "white");
    QTest::mouseClick(swap, Qt::LeftButton);
    EXPECT_EQ(color->text(), "keineFarbe");
    EXPECT_EQ(background->placeholderText(), "white");

    // A glyph code draws the same in any base; a name without icon keeps the last picture.
    typeInto(width, "");
    // Width and colour stay empty for the three draws that follow, so only the name field can make
    // a difference between the pictures.
    typeInto(color, "");
    typeInto(name, "0xE001");
    QTest::mouseClick(update, Qt::LeftButton);
    const QImage hex = viewer->plainScene()->pixmap().toImage();
    // 57345 is 0xE001 in decimal (14 * 4096 + 1), so the same glyph is asked for.
    typeInto(name, "57345");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(viewer->plainScene()->pixmap().toImage(), hex);
    // With the prefix this is an icon name and not a number, and no icon is called that; the
    // picture drawn before has to stay.
    typeInto(name, "toolbar:0x10");
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(viewer->plainScene()->pixmap().toImage(), hex);

    // The 100 % picture saved as PNG, exactly as drawn.
    QTemporaryDir dir;
    const QString png = dir.filePath("icon.png");
    auto saved = answerFileDialog(png);
    QTest::mouseClick(child<QPushButton>(viewer, "Save pixmap as PNG"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return saved->done; }));
    EXPECT_EQ(saved->title, "Save Pixmap as PNG");
    EXPECT_TRUE(saved->confirmsOverwrite);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(png); }));
    // Both images are brought to one pixel format, so the comparison depends on the pixels and not
    // on how the PNG reader or the pixmap stores them.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_ARGB32),
              viewer->plainScene()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32));

    // Closing frees the viewer.
    QPointer<QWidget> alive(viewer);
    viewer->close();
    EXPECT_TRUE(waitFor([&] {
        // A deletion asked for with deleteLater() waits for the event loop; sending the
        // DeferredDelete events here carries it out within the polling.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
    }));
}
