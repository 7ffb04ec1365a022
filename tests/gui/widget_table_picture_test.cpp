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
