// The grid layout of a container, in both looks: cells from the layout text's
// cursor, sizes in pixels, and the rectangles each child ends up in.
#include "generator_support.h"

#include "frame/s3stash.h"
#include "layout/gridlayout.h"
#include "layout/s3griddata.h"
#include "widget/s3pane.h"

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <map>
#include <memory>

namespace {

struct Size
{
    const char* name;
    int w, h;
};
struct Place
{
    const char* name;
    QRect rect;
};
struct GridCase
{
    const char* name;
    const char* text; // the cells of one PANE, each a GRIDSPACE named after its letter
    std::vector<Size> sizes;
    QSize area;
    bool rightToLeft;
    std::vector<Place> expected;
};

class GeneratorGrid : public ::testing::TestWithParam<Look>
{
protected:
    Look look() const { return GetParam(); }
    void TearDown() override { delete frame; }

    // A container of the look and size with the text's cells built into it,
    // each cell sized in pixels, then laid out.
    s3Pane* layOut(const GridCase& c)
    {
        frame = makeFrame(look(), QRect(50, 50, 600, 400));
        auto* container = new s3Pane(frame);
        if (container->isNativeWindows())
            container->create();
        container->setGeometry(0, 0, c.area.width(), c.area.height());
        if (c.rightToLeft)
            container->qWidget()->setLayoutDirection(Qt::RightToLeft);
        container->show();
        maskParser parser(QString::fromLatin1(c.text), false);
        s3LayoutElement pane(s3LayoutKind::Pane);
        EXPECT_TRUE(parser.readPane(pane)) << parser.errorText().toStdString();
        s3LayoutGenerator generator(nullptr, look() == Look::Native);
        EXPECT_TRUE(generator.buildInto(pane, container)) << generator.errorText().toStdString();
        // The block's own grid goes to the container, so its cells are the container's.
        s3IWidget* block = container->firstChild();
        for (const Size& s : c.sizes) {
            s3IWidget* w = widgetNamed(block, QString::fromLatin1(s.name));
            EXPECT_NE(w, nullptr) << s.name;
            if (w) {
                w->layoutData()->widthHint = s.w;
                w->layoutData()->heightHint = s.h;
            }
        }
        block->setGeometry(0, 0, c.area.width(), c.area.height());
        if (c.rightToLeft)
            block->qWidget()->setLayoutDirection(Qt::RightToLeft);
        block->doLayout(true);
        return static_cast<s3Pane*>(s3IWidget::toPane(block));
    }

    s3DocWindow* frame = nullptr;
};

const GridCase kCases[] = {
    {"spans share a missing width equally",
     "PANE GRID_LAYOUT 3 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\" HSPAN 2; NEWLINE;\n"
     "GRIDSPACE NAME \"c\"; GRIDSPACE NAME \"d\"; GRIDSPACE NAME \"e\";\nEND\n",
     {{"a", 40, 20}, {"b", 100, 20}, {"c", 30, 10}, {"d", 30, 10}, {"e", 30, 10}},
     QSize(200, 100),
     false,
     {{"a", {0, 0, 40, 20}}, {"b", {40, 0, 100, 20}}, {"c", {0, 20, 30, 10}}, {"d", {40, 20, 30, 10}}, {"e", {90, 20, 30, 10}}}},
    {"right to left mirrors cells and alignment",
     "PANE GRID_LAYOUT 3 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\" HSPAN 2; NEWLINE;\n"
     "GRIDSPACE NAME \"c\"; GRIDSPACE NAME \"d\"; GRIDSPACE NAME \"e\";\nEND\n",
     {{"a", 40, 20}, {"b", 100, 20}, {"c", 30, 10}, {"d", 30, 10}, {"e", 30, 10}},
     QSize(200, 100),
     true,
     {{"a", {152, 0, 40, 20}}, {"b", {52, 0, 100, 20}}, {"c", {162, 20, 30, 10}}, {"d", {122, 20, 30, 10}}, {"e", {72, 20, 30, 10}}}},
    {"END spans the row, RIGHT reaches the right edge",
     "PANE GRID_LAYOUT 2 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\" HSPAN END RIGHT; NEWLINE;\n"
     "GRIDSPACE NAME \"c\"; GRIDSPACE NAME \"d\" HSPAN RIGHT RIGHT;\nEND\n",
     {{"a", 40, 10}, {"b", 20, 10}, {"c", 40, 10}, {"d", 30, 10}},
     QSize(200, 50),
     false,
     {{"a", {0, 0, 40, 10}}, {"b", {50, 0, 20, 10}}, {"c", {0, 10, 40, 10}}, {"d", {162, 10, 30, 10}}}},
    {"a full row wraps by itself",
     "PANE GRID_LAYOUT 2 NOVERTSPACING;\nGRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\"; GRIDSPACE NAME \"c\";\nEND\n",
     {{"a", 20, 10}, {"b", 20, 10}, {"c", 20, 10}},
     QSize(100, 50),
     false,
     {{"a", {0, 0, 20, 10}}, {"b", {20, 0, 20, 10}}, {"c", {0, 10, 20, 10}}}},
    {"NEWLINE on an empty row leaves an empty row of spacing only",
     "PANE GRID_LAYOUT 1;\nGRIDSPACE NAME \"a\"; NEWLINE; NEWLINE; GRIDSPACE NAME \"b\";\nEND\n",
     {{"a", 20, 10}, {"b", 20, 10}},
     QSize(100, 50),
     false,
     {{"a", {0, 0, 20, 10}}, {"b", {0, 14, 20, 10}}}},
    {"VSPAN takes the rows below and shares their missing height",
     "PANE GRID_LAYOUT 2 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\" VSPAN 2; GRIDSPACE NAME \"b\"; NEWLINE; GRIDSPACE NAME \"c\";\nEND\n",
     {{"a", 20, 30}, {"b", 20, 10}, {"c", 20, 10}},
     QSize(100, 100),
     false,
     {{"a", {0, 0, 20, 30}}, {"b", {20, 2, 20, 10}}, {"c", {20, 17, 20, 10}}}},
    {"grabbing columns and rows take the space beyond the preferred size",
     "PANE GRID_LAYOUT 2 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\" FILL_HORIZONTAL; NEWLINE;\n"
     "GRIDSPACE NAME \"c\" FILL_BOTH HSPAN 2;\nEND\n",
     {{"a", 40, 10}, {"b", 30, 10}, {"c", 50, 20}},
     QSize(200, 100),
     false,
     {{"a", {0, 0, 40, 10}}, {"b", {40, 0, 152, 10}}, {"c", {0, 10, 192, 90}}}},
    {"a pane keeps a spacing on its right, NORIGHTMARGIN and NOMARGINS give it up",
     "PANE GRID_LAYOUT 1 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\" FILL_HORIZONTAL; GRIDSPACE NAME \"b\" RIGHT;\n"
     "PANE FILL_HORIZONTAL; GRIDSPACE NAME \"c\" FILL_BOTH; END\n"
     "PANE NORIGHTMARGIN FILL_HORIZONTAL; GRIDSPACE NAME \"d\" FILL_BOTH; END\n"
     "PANE NOMARGINS FILL_HORIZONTAL; GRIDSPACE NAME \"e\" FILL_BOTH; END\nEND\n",
     {{"a", 20, 10}, {"b", 20, 10}, {"c", 20, 10}, {"d", 20, 10}, {"e", 20, 10}},
     QSize(200, 60),
     false,
     {{"a", {0, 0, 192, 10}}, {"b", {172, 10, 20, 10}}, {"c", {0, 0, 184, 10}}, {"d", {0, 0, 192, 10}}, {"e", {0, 0, 192, 10}}}},
    {"alignment inside the cell",
     "PANE GRID_LAYOUT 2 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\" RIGHT; GRIDSPACE NAME \"f\";\n"
     "GRIDSPACE NAME \"b\" HCENTER; GRIDSPACE NAME \"g\";\n"
     "GRIDSPACE NAME \"c\" VALIGN BOTTOM; GRIDSPACE NAME \"e\";\n"
     "GRIDSPACE NAME \"d\";\nEND\n",
     {{"a", 20, 10}, {"b", 20, 10}, {"c", 20, 10}, {"d", 100, 10}, {"e", 20, 30}, {"f", 20, 10}, {"g", 20, 10}},
     QSize(200, 100),
     false,
     {{"a", {80, 0, 20, 10}}, {"b", {40, 10, 20, 10}}, {"c", {0, 40, 20, 10}}, {"d", {0, 50, 100, 10}}}},
    {"indents are margins in the cell; an invisible cell keeps its place",
     "PANE GRID_LAYOUT 3 NOVERTSPACING;\n"
     "GRIDSPACE NAME \"a\" HINDENT 5 VINDENT 3; GRIDSPACE NAME \"b\" INVISIBLE; GRIDSPACE NAME \"c\";\nEND\n",
     {{"a", 20, 10}, {"b", 30, 10}, {"c", 20, 10}},
     QSize(200, 50),
     false,
     {{"a", {5, 3, 20, 10}}, {"b", {25, 1, 30, 10}}, {"c", {55, 1, 20, 10}}}},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, GeneratorGrid, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(GeneratorGrid, CellsLandWhereTheirSpansSizesGrabbingAndAlignmentPutThem)
{
    for (const GridCase& c : kCases) {
        SCOPED_TRACE(c.name);
        s3Pane* block = layOut(c);
        ASSERT_NE(block, nullptr);
        for (const Place& p : c.expected) {
            s3IWidget* w = widgetNamed(block, QString::fromLatin1(p.name));
            ASSERT_NE(w, nullptr) << p.name;
            EXPECT_EQ(w->geometry(), p.rect) << p.name;
        }
        delete frame;
        frame = nullptr;
    }
}

// The grid's answer is cached in the container's record until a flush asks anew.
TEST_P(GeneratorGrid, TheSizeIsCachedUntilFlushed)
{
    const GridCase c{"cache", "PANE GRID_LAYOUT 2 NOVERTSPACING;\nGRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\";\nEND\n", {{"a", 20, 10}, {"b", 30, 10}}, QSize(100, 50), false, {}};
    s3Pane* block = layOut(c);
    ASSERT_NE(block, nullptr);
    GridLayout* grid = block->gridLayout();
    // The pane's 8 pixels on the right come on top of its cells.
    EXPECT_EQ(grid->computeSize(block, -1, -1, false), QSize(58, 10));
    widgetNamed(block, "b")->layoutData()->widthHint = 60;
    EXPECT_EQ(grid->computeSize(block, -1, -1, false), QSize(58, 10)) << "answered from the cache";
    EXPECT_EQ(grid->computeSize(block, -1, -1, true), QSize(88, 10)) << "asked anew";
    EXPECT_EQ(grid->computeSize(block, 120, -1, false), QSize(120, 10)) << "a hint replaces its direction";
}

// A field whose wish grew (its record's cache reset, as a pane that takes a
// new picture does) gets its room at the next pass, without a flush; the
// cells after it make way.
TEST_P(GeneratorGrid, AGrownFieldGetsRoomAtTheNextPassWithoutAFlush)
{
    const GridCase c{"grown", "PANE GRID_LAYOUT 2 NOVERTSPACING;\nGRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\";\nEND\n", {{"a", 20, 10}, {"b", 30, 10}}, QSize(200, 50), false, {}};
    s3Pane* block = layOut(c);
    ASSERT_NE(block, nullptr);
    s3IWidget* a = widgetNamed(block, "a");
    s3IWidget* b = widgetNamed(block, "b");
    ASSERT_EQ(b->geometry(), QRect(20, 0, 30, 10));
    a->layoutData()->widthHint = 70;
    a->layoutData()->resetCache();
    block->doLayout(false);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 70, 10));
    EXPECT_EQ(b->geometry(), QRect(70, 0, 30, 10));
}

// A row whose cells are stashed takes no room: the row below moves up, and
// back down when they show again.
TEST_P(GeneratorGrid, AHiddenRowTakesNoRoomAndComesBackWhenShown)
{
    const GridCase c{"hidden",
                     "PANE GRID_LAYOUT 2 NOVERTSPACING;\n"
                     "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\"; GRIDSPACE NAME \"c\"; GRIDSPACE NAME \"d\";\n"
                     "GRIDSPACE NAME \"e\";\nEND\n",
                     {{"a", 20, 10}, {"b", 20, 10}, {"c", 20, 15}, {"d", 20, 15}, {"e", 20, 10}},
                     QSize(200, 100),
                     false,
                     {}};
    s3Pane* block = layOut(c);
    ASSERT_NE(block, nullptr);
    s3IWidget* e = widgetNamed(block, "e");
    ASSERT_EQ(e->geometry(), QRect(0, 25, 20, 10));
    for (const char* name : {"c", "d"})
        s3SetStashed(widgetNamed(block, name), true);
    EXPECT_EQ(e->geometry(), QRect(0, 10, 20, 10)) << "the stashed row gave up its height";
    for (const char* name : {"c", "d"})
        s3SetStashed(widgetNamed(block, name), false);
    EXPECT_EQ(e->geometry(), QRect(0, 25, 20, 10));
    EXPECT_EQ(widgetNamed(block, "d")->geometry(), QRect(20, 10, 20, 15));
}

// Five cells in three columns, one filling its row and one spanning two, in a
// pane of 200 x 50: the grid the resizing tests turn and stretch.
static GridCase fiveCells(const char* label)
{
    return GridCase{label,
                    "PANE GRID_LAYOUT 3 NOVERTSPACING;\n"
                    "GRIDSPACE NAME \"a\"; GRIDSPACE NAME \"b\" FILL_HORIZONTAL; GRIDSPACE NAME \"c\";\n"
                    "GRIDSPACE NAME \"d\" HSPAN 2 FILL_HORIZONTAL; GRIDSPACE NAME \"e\" RIGHT;\nEND\n",
                    {{"a", 20, 10}, {"b", 30, 10}, {"c", 20, 10}, {"d", 40, 10}, {"e", 10, 10}},
                    QSize(200, 50),
                    false,
                    {}};
}

// Widening the container and narrowing it again puts every cell back where
// it was, however often the size changes.
TEST_P(GeneratorGrid, ResizingBackAndForthPutsEveryCellBack)
{
    const GridCase c = fiveCells("resize");
    s3Pane* block = layOut(c);
    ASSERT_NE(block, nullptr);
    const std::vector<const char*> names{"a", "b", "c", "d", "e"};
    std::map<std::string, QRect> narrow;
    for (const char* name : names)
        narrow[name] = widgetNamed(block, name)->geometry();
    EXPECT_EQ(narrow["b"], QRect(20, 0, 152, 10));
    for (int pass = 0; pass < 3; ++pass) {
        block->setGeometry(0, 0, 260, 50);
        block->doLayout(false);
        EXPECT_EQ(widgetNamed(block, "b")->geometry(), QRect(20, 0, 212, 10));
        EXPECT_EQ(widgetNamed(block, "e")->geometry(), QRect(242, 10, 10, 10));
        block->setGeometry(0, 0, 200, 50);
        block->doLayout(false);
        for (const char* name : names)
            EXPECT_EQ(widgetNamed(block, name)->geometry(), narrow[name]) << name << " in pass " << pass;
    }
}

// A pass at the same size over the same cells leaves them where they stand;
// one whose direction turned at that size mirrors them, and turning it back
// puts them back.
TEST_P(GeneratorGrid, APassAtTheSameSizeMovesCellsOnlyWhenTheirDirectionTurned)
{
    const GridCase c = fiveCells("same size");
    s3Pane* block = layOut(c);
    ASSERT_NE(block, nullptr);
    const std::vector<const char*> names{"a", "b", "c", "d", "e"};
    std::map<std::string, QRect> built;
    for (const char* name : names)
        built[name] = widgetNamed(block, name)->geometry();
    // The cells' area is 192 wide (the pane keeps 8 pixels on its right).
    const auto mirrored = [](const QRect& r) { return QRect(192 - r.x() - r.width(), r.y(), r.width(), r.height()); };
    struct Step
    {
        Qt::LayoutDirection direction;
        bool mirror;
    };
    for (const Step& step : {Step{Qt::LeftToRight, false}, Step{Qt::RightToLeft, true}, Step{Qt::RightToLeft, true},
                             Step{Qt::LeftToRight, false}}) {
        block->qWidget()->setLayoutDirection(step.direction);
        block->doLayout(false);
        for (const char* name : names)
            EXPECT_EQ(widgetNamed(block, name)->geometry(), step.mirror ? mirrored(built[name]) : built[name])
                << name << (step.mirror ? " mirrored" : "");
    }
}

// A grid that kept its cells from the last pass notices, at the same size,
// each change to what it read of its children: a record's margins, alignment,
// span, edge or flags changed in place, a record replaced, a child deleted.
TEST_P(GeneratorGrid, KeptCellsNoticeEachChangeToTheirChildrenAtTheSameSize)
{
    struct Change
    {
        const char* what;
        std::function<void(s3Pane*)> make;
        const char* name;
        QRect expected;
    };
    // The cells were built at a (0,0,20,10), b (20,0,152,10), c (172,0,20,10), d (0,10,172,10), e (182,10,10,10).
    std::unique_ptr<s3GridData> wider;
    const Change changes[] = {
        {"margins", [](s3Pane* p) { widgetNamed(p, "a")->layoutData()->margins = QMargins(5, 3, 0, 0); }, "a", {5, 3, 20, 10}},
        {"alignment", [](s3Pane* p) { widgetNamed(p, "e")->layoutData()->hAlign = s3GridData::Begin; }, "e", {172, 10, 10, 10}},
        {"span to the right edge", [](s3Pane* p) { widgetNamed(p, "d")->layoutData()->spanToRightEdge = true; }, "d", {0, 10, 192, 10}},
        {"edge to edge", [](s3Pane* p) { widgetNamed(p, "b")->layoutData()->edgeToEdge = true; }, "b", {0, 0, 200, 10}},
        {"excluded", [](s3Pane* p) { widgetNamed(p, "c")->excludeFromGridLayout(); }, "b", {20, 0, 162, 10}},
        {"stashed by its scope", [](s3Pane* p) { widgetNamed(p, "c")->layoutData()->stashed = true; }, "b", {20, 0, 162, 10}},
        {"hidden", [](s3Pane* p) { widgetNamed(p, "c")->layoutData()->hidden = true; }, "b", {20, 0, 162, 10}},
        {"record replaced", [&wider](s3Pane* p) { widgetNamed(p, "c")->setLayoutData(std::move(wider)); }, "b", {20, 0, 132, 10}},
        {"deleted", [](s3Pane* p) { delete widgetNamed(p, "c"); }, "b", {20, 0, 162, 10}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        s3Pane* block = layOut(fiveCells(change.what));
        ASSERT_NE(block, nullptr);
        // A record made before the pass, so that only its handing over is new after it.
        wider = std::make_unique<s3GridData>(*widgetNamed(block, "c")->layoutData());
        wider->widthHint = 40;
        wider->resetCache();
        block->doLayout(false);
        ASSERT_EQ(widgetNamed(block, "b")->geometry(), QRect(20, 0, 152, 10));
        change.make(block);
        block->doLayout(false);
        EXPECT_EQ(widgetNamed(block, change.name)->geometry(), change.expected);
        delete frame;
        frame = nullptr;
    }
}

// A shown form made wider gives its filling fields the new width, the labels
// of the second pair move with them, and made narrow again every control is
// back where it was built.
TEST_P(GeneratorGrid, AShownFormResizedWiderAndBackKeepsItsFieldsInLine)
{
    QString text = QStringLiteral("DIALOG NAME \"form\" TEXT \"Adresse\" GRID_LAYOUT 1;\n"
                                  "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 4 FILL_BOTH;\n");
    const char* labels[] = {"Name:", "Vorname:", "Strasse:", "Ort:", "PLZ:", "Land:"};
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("STATIC TEXT \"%1\"; EDIT NAME \"f%2\" DIM 15 1 FILL_HORIZONTAL;\n")
                    .arg(QLatin1String(labels[i]))
                    .arg(i);
    text += QStringLiteral("END\nEND\n");
    QString error;
    frame = buildLayout(text, look(), &error);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->show();
    QApplication::processEvents();
    std::vector<QRect> built;
    for (int i = 0; i < 6; ++i)
        built.push_back(widgetNamed(frame, QStringLiteral("f%1").arg(i))->geometry());
    EXPECT_EQ(built[0].y(), built[1].y()) << "two pairs in a row";
    EXPECT_LT(built[0].right(), built[1].left());
    screenshot(frame, look() == Look::Qt ? "generator_form_built_qt.png" : "generator_form_built_native.png");

    const QSize size = frame->frameSize();
    frame->setFrameSize(size + QSize(120, 0));
    QApplication::processEvents();
    for (int i = 0; i < 6; ++i) {
        const QRect now = widgetNamed(frame, QStringLiteral("f%1").arg(i))->geometry();
        EXPECT_EQ(now.width(), built[i].width() + 60) << "f" << i << " takes half the new width";
        EXPECT_EQ(now.left(), built[i].left() + (i % 2 ? 60 : 0)) << "f" << i;
    }
    screenshot(frame, look() == Look::Qt ? "generator_form_wider_qt.png" : "generator_form_wider_native.png");

    frame->setFrameSize(size);
    QApplication::processEvents();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(widgetNamed(frame, QStringLiteral("f%1").arg(i))->geometry(), built[i]) << "f" << i;
}

// A window whose content is taller than the work area stays inside it; the Qt
// look scrolls the content, which keeps its full size.
TEST_P(GeneratorGrid, AWindowLargerThanTheWorkAreaStaysInsideIt)
{
    QString text = QStringLiteral("DIALOG NAME \"gross\" TEXT \"Viele Felder\" GRID_LAYOUT 1;\n"
                                  "PANE NAME \"paneCentralWidget\" GRID_LAYOUT 2 FILL_BOTH;\n");
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("STATIC TEXT \"Feld %1\"; EDIT NAME \"f%1\" DIM 20 1;\n").arg(i);
    text += QStringLiteral("END\nEND\n");
    QString error;
    frame = buildLayout(text, look(), &error);
    ASSERT_NE(frame, nullptr) << error.toStdString();
    frame->show();
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(frame->frameSize().height(), area.height());
    EXPECT_LE(frame->frameSize().width(), area.width());
    s3IWidget* last = widgetNamed(frame, "f119");
    ASSERT_NE(last, nullptr);
    if (look() == Look::Qt) {
        auto* scroll = frame->qWidget()->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << "the frame's pane scrolls";
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
        EXPECT_GE(last->geometry().top(), scroll->viewport()->height()) << "the last field waits below";
    }
}
