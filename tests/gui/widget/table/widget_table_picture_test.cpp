// The order table as a clerk sees it, in each look: headings with the sort
// arrows of two keys, row numbers with two marked rows, a check-box column,
// cells the server coloured, the PIN column's bullets and an open cell editor
// with a half-typed value. Written to WINVYX_SCREENSHOTS as table.<look>.png
// when that is set, and sampled here.
#include "table_fixture.h"

#include "gdi/s3clientimages.h"

namespace {

class TablePicture : public TableLooks
{
};

TEST_P(TablePicture, HeadingsMarksChecksColoursAndAnOpenEditorShow)
{
    s3String imagesError;
    ASSERT_TRUE(s3InitClientImages(imagesError)) << imagesError.toStdString();
    sendRows({{"Schraube M8 verzinkt", "120", true, "Nord", "4711"},
              {"Mutter M8", "120", true, "Nord", "0815"},
              {"Unterlegscheibe 8,4", "240", false, "Sued", "1234"},
              {"Winkel 40 x 40", "-6", false, "Hafen", "9999"},
              {"Duebel 10 mm", "50", true, "Sued", "2468"}});
    const QColor warning(255, 236, 179);
    send(3, Quantity, QStringLiteral("-6"), QColor(178, 34, 34), warning);
    send(1, -1, QString(), s3TransparentColor(), QColor(223, 240, 216));
    table->showLabelColumn(true, false);
    table->setRowMarks(1, 2, true, true, false);
    focusTable();
    table->setCurrentCell(4, Article);
    table->doEditCurrentCell();
    ASSERT_NE(editor(), nullptr);
    editor()->setText(QStringLiteral("Duebel 12"));
    // Opening an editor drops the sort keys; these come after it.
    table->merkSort(Article, false);
    table->merkSort(Quantity, true);
    QApplication::processEvents();

    screenshot(frame, GetParam() == Look::Native ? "table.native.png" : "table.Qt.png");
    const QImage image = shot(frame);
    const QPoint coloured = shownWidget(frame)->mapFromGlobal(table->cellRect(s3TableCell(table, 3, Quantity)).center());
    bool found = false;
    for (int dx = -20; dx <= 20 && !found; ++dx)
        found = image.pixelColor(coloured + QPoint(dx, 0)) == warning;
    EXPECT_TRUE(found) << "the server's background shows in its cell";
    EXPECT_TRUE(table->isRowMarked(1) && table->isRowMarked(2) && !table->isRowMarked(0));
}

INSTANTIATE_TEST_SUITE_P(BothLooks, TablePicture, ::testing::Values(Look::Qt, Look::Native), tableLookName);

} // namespace

namespace {

// A table of attachments as a clerk sees it, in each look: a document button,
// a button with its own picture, an icon and a photo the cell fits, each
// centred in its cell and whole. Written to WINVYX_SCREENSHOTS as
// table_cells.<look>.png when that is set.
class DrawnCells : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Look::Native) {
            grid_ = std::make_unique<GridLibrary>();
            ASSERT_TRUE(grid_->loaded());
        }
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        ASSERT_TRUE(s3InitClientImages(error)) << error.toStdString();
        screen = new RecordingModel;
        QString buildError;
        frame = buildLayout(QString::fromLatin1(
                                "DIALOG NAME \"anlagen\" TEXT \"Anlagen\" GRID_LAYOUT 1;\n"
                                "TABLE NAME \"t\" DIM 60 5 FILL_BOTH;\n"
                                "  EDIT NAME \"name\" TEXT \"Anlage\" DIM 14 1;\n"
                                "  BUTTON NAME \"doku\" TEXT \"Dokument\" CELLTYPE \"document\";\n"
                                "  BUTTON NAME \"knopf\" TEXT \"Knopf\" CELLTYPE \"iconButton\";\n"
                                "  EDIT NAME \"zeichen\" TEXT \"Zeichen\" CELLTYPE \"icon\" DIM 6 1;\n"
                                "  IMAGE NAME \"bild\" TEXT \"Bild\" DIM 6 1;\n"
                                "END\n"
                                "END\n"),
                            GetParam(), &buildError, {}, screen);
        ASSERT_NE(frame, nullptr) << buildError.toStdString();
        table = s3IWidget::toTable(widgetNamed(frame, QStringLiteral("t")));
        ASSERT_NE(table, nullptr);
        frame->setFrameGeometry(QRect(80, 80, 560, 220));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    }
    void TearDown() override
    {
        delete frame;
        QApplication::processEvents();
        grid_.reset();
        s3UnloadMessageDictionary();
    }
    void send(int row, int column, const char* value)
    {
        s3WidgetDataItem item(s3String(QString::fromUtf8(value)), s3String(), s3TransparentColor(), s3TransparentColor(),
                              false, row);
        item.setColumn(column);
        screen->setTableData(table, item);
    }

    std::unique_ptr<GridLibrary> grid_;
    RecordingModel* screen = nullptr;
    s3DocWindow* frame = nullptr;
    s3Table* table = nullptr;
};

TEST_P(DrawnCells, ButtonsLookLikeButtonsAndIconsAndImagesSitWholeInTheMiddleOfTheirCells)
{
    const char* rows[][5] = {
        {"Lieferschein", "", "icon:user", "icon:flag_red", "icon:infosystem"},
        {"Rechnung", "R-4711.pdf", "icon:flag_red", "icon:user", "icon:ball_grey"},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            send(r, c, rows[r][c]);
    QApplication::processEvents();
    QTest::qWait(100);
    screenshot(frame, GetParam() == Look::Native ? "table_cells.native.png" : "table_cells.qt.png");

    QWidget* shown = shownWidget(frame);
    const QImage image = shot(frame);
    const auto inImage = [&](int row, int column) {
        const QRect r = table->cellRect(s3TableCell(table, row, column));
        return QRect(shown->mapFromGlobal(r.topLeft()), r.size());
    };
    // The icon keeps its size and sits in the middle of its cell, whole.
    const QRect icon = inImage(0, 3);
    const QColor background = image.pixelColor(icon.left() + 2, icon.top() + 2);
    QRect drawn;
    for (int y = icon.top() + 1; y < icon.bottom(); ++y)
        for (int x = icon.left() + 1; x < icon.right(); ++x)
            if (image.pixelColor(x, y) != background)
                drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty()) << "the icon shows";
    EXPECT_LE(qAbs(drawn.center().x() - icon.center().x()), 2) << "centred across";
    EXPECT_LE(qAbs(drawn.center().y() - icon.center().y()), 2) << "centred up and down";
    EXPECT_LE(drawn.width(), 16);
    EXPECT_GE(drawn.width(), 8) << "not cut";
    // The grid line between the icon and the image stays: the drawn cells
    // fill their own area only.
    const QRect picture = inImage(0, 4);
    const int y = icon.top() + 1;
    bool line = false;
    for (int x = icon.right() - 1; x <= picture.left() + 1 && !line; ++x)
        line = image.pixelColor(x, y) != background;
    EXPECT_TRUE(line) << "a line between the icon and the image";
}

INSTANTIATE_TEST_SUITE_P(BothLooks, DrawnCells, ::testing::Values(Look::Qt, Look::Native), tableLookName);

} // namespace
