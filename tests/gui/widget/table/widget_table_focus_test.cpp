// The focus put on a field, a table cell and a tree row of a screen by name or
// by place, with the notebook pages that hold them brought to the front, and
// the search in a screen that finds fields, headings and cells and wraps
// around, in each look.
#include "table_fixture.h"

#include "frame/s3findcriteria.h"
#include "frame/s3focusfunctions.h"
#include "widget/edit/s3editinterface.h"
#include "widget/notebook/s3notebook.h"
#include "widget/tree/s3tree.h"

namespace {

const char* screenLayout()
{
    return "DIALOG NAME \"suche\" TEXT \"Suche\" GRID_LAYOUT 1;\n"
           "EDIT NAME \"kunde\" DIM 20 1 TEXT \"Meier\";\n"
           "NOTEBOOK NAME \"seiten\" FILL_BOTH;\n"
           "  PAGE NAME \"kopf\" TEXT \"Kopf\" SELECTED; EDIT NAME \"notiz\" DIM 20 1; END\n"
           "  PAGE NAME \"zeilen\" TEXT \"Zeilen\";\n"
           "    TABLE NAME \"positionen\" EDITABLE DIM 40 6;\n"
           "      EDIT NAME \"artikel\" TEXT \"Artikel\" DIM 12 1 ID 101;\n"
           "      EDIT NAME \"menge\" TEXT \"Menge\" DIM 6 1 ID 102;\n"
           "    END\n"
           "  END\n"
           "  PAGE NAME \"baum\" TEXT \"Baum\";\n"
           "    TREE NAME \"liste\" DIM 20 5; TREENODE TEXT \"Kunden\"; ITEM TEXT \"Meier\"; ITEM TEXT \"Huber\"; END END\n"
           "  END\n"
           "END\n"
           "END\n";
}

class ScreenFocus : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Look::Native) {
            grid_ = std::make_unique<GridLibrary>();
            ASSERT_TRUE(grid_->loaded()) << "the grid's library did not load";
        }
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        screen = new RecordingModel;
        QString buildError;
        frame = buildLayout(QString::fromLatin1(screenLayout()), GetParam(), &buildError, {}, screen);
        ASSERT_NE(frame, nullptr) << buildError.toStdString();
        frame->setFrameGeometry(QRect(60, 60, 520, 360));
        frame->show();
        QApplication::setActiveWindow(shownWidget(frame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        table = screen->table();
        tree = screen->tree();
        notebook = s3IWidget::toNoteBook(widgetNamed(frame, QStringLiteral("seiten")));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(notebook, nullptr);
        const char* articles[] = {"Schraube", "Mutter", "Scheibe", "Mutter", "Winkel"};
        for (int r = 0; r < 5; ++r) {
            s3WidgetDataItem item(s3String(articles[r]), s3String(), s3TransparentColor(), s3TransparentColor(), false, r);
            item.setColumn(0);
            screen->setTableData(table, item);
            s3WidgetDataItem quantity(s3String::number(10 * (r + 1)), s3String(), s3TransparentColor(), s3TransparentColor(), false, r);
            quantity.setColumn(1);
            screen->setTableData(table, quantity);
        }
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        QApplication::processEvents();
        grid_.reset();
        s3UnloadMessageDictionary();
    }
    QString currentPage() const
    {
        s3NoteBookPage* page = notebook->currentPage();
        return page ? QString(page->name()) : QString();
    }
    s3FindCriteria criteria(int what, const char* pattern) const
    {
        s3FindCriteria c;
        c.what = what;
        c.pattern = s3String(pattern);
        return c;
    }

    std::unique_ptr<GridLibrary> grid_;
    RecordingModel* screen = nullptr;
    s3DocWindow* frame = nullptr;
    s3Table* table = nullptr;
    s3Tree* tree = nullptr;
    s3NoteBook* notebook = nullptr;
};

TEST_P(ScreenFocus, ByPlaceAndByNameTheFocusLandsWithItsPageInFront)
{
    EXPECT_EQ(currentPage(), QStringLiteral("kopf"));
    S3SetFocusTableCell(table, 3, 1);
    EXPECT_EQ(currentPage(), QStringLiteral("zeilen"));
    EXPECT_TRUE(waitFor([&] { return table->hasFocus(); }));
    EXPECT_EQ(table->currentCell().row(), 3);
    EXPECT_EQ(table->currentCell().column(), 1);

    S3SetFocusTreeRow(tree, 2);
    EXPECT_EQ(currentPage(), QStringLiteral("baum"));
    EXPECT_TRUE(waitFor([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == shownWidget(tree) || shownWidget(tree)->isAncestorOf(focus));
    }));
    EXPECT_EQ(tree->getSelectionRowIndex(), 2);

    s3SetFocusToNamedChild(screen, s3String("notiz"), frame);
    s3IWidget* note = widgetNamed(frame, QStringLiteral("notiz"));
    S3SetFocusWidget(note);
    EXPECT_EQ(currentPage(), QStringLiteral("kopf"));
    EXPECT_TRUE(waitFor([&] { return note->hasFocus(); }));
    // A name no child has changes nothing; nor does a table without model.
    s3SetFocusToNamedChild(screen, s3String("gibtesnicht"), frame);
    EXPECT_TRUE(note->hasFocus());
    S3SetFocusTableCell(nullptr, 0, 0);
    EXPECT_TRUE(note->hasFocus());
}

// A field the cursor is sent to has its text selected, so that what is typed
// next replaces it: also when it had the focus already and got it back as its
// window became active again (after the server's message on a refused save);
// a cursor the clerk's click put into a field that kept the focus since stays
// where it is.
TEST_P(ScreenFocus, AFieldTheCursorIsSentToHasItsTextSelectedUnlessTheClerkPlacedTheCursor)
{
    s3IWidget* kunde = widgetNamed(frame, QStringLiteral("kunde"));
    s3IWidget* notiz = widgetNamed(frame, QStringLiteral("notiz"));
    ASSERT_NE(kunde, nullptr);
    ASSERT_NE(notiz, nullptr);
    s3EditInterface* edit = s3EditInterfaceOf(kunde);
    ASSERT_NE(edit, nullptr);
    QWidget* window = shownWidget(frame)->window();
    // From the other field, a click into this one after its second letter.
    const auto clickAfterTwoLetters = [&] {
        S3SetFocusWidget(notiz);
        ASSERT_TRUE(waitFor([&] { return notiz->hasFocus(); }));
        QWidget* input = inputWidget(kunde);
        const int x = input->fontMetrics().horizontalAdvance(QStringLiteral("Me")) + 4;
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(x, input->height() / 2));
        ASSERT_TRUE(waitFor([&] { return kunde->hasFocus(); }));
        ASSERT_FALSE(edit->selection().first() != edit->selection().second()) << "a click selects nothing";
    };
    const struct
    {
        const char* what;
        std::function<void()> before;
        bool selected;
    } cases[] = {
        {"a field without the focus", [&] { S3SetFocusWidget(notiz); }, true},
        {"a field the clerk clicked into", clickAfterTwoLetters, false},
        {"a field that got the focus back with its window",
         [&] {
             clickAfterTwoLetters();
             QWidget other;
             other.setGeometry(600, 60, 120, 80);
             other.show();
             other.activateWindow();
             ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
             window->activateWindow();
             ASSERT_TRUE(waitFor([&] { return window->isActiveWindow() && kunde->hasFocus(); }));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        if (HasFatalFailure())
            return;
        const s3Range before = edit->selection();
        S3SetFocusWidget(kunde);
        ASSERT_TRUE(waitFor([&] { return kunde->hasFocus(); }));
        QCoreApplication::processEvents();
        const s3Range after = edit->selection();
        const int from = qMin(after.first(), after.second());
        const int to = qMax(after.first(), after.second());
        if (c.selected) {
            EXPECT_EQ(QString(kunde->text()).mid(from, to - from), QStringLiteral("Meier"));
        } else {
            EXPECT_EQ(from, to) << "nothing selected";
            EXPECT_EQ(after.second(), before.second()) << "the cursor stays where the click put it";
            EXPECT_EQ(after.second(), 2);
        }
    }
}

TEST_P(ScreenFocus, TheScreenSearchFindsFieldsHeadingsAndCellsAndWrapsAround)
{
    int row = -9;
    // An empty pattern finds nothing and moves nothing.
    EXPECT_FALSE(S3SetFocusChild(screen, criteria(1, ""), nullptr, -1, row));
    // A field's value comes before the table.
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(1, "Meier"), nullptr, -1, row));
    EXPECT_TRUE(waitFor([&] { return widgetNamed(frame, QStringLiteral("kunde"))->hasFocus(); }));
    // A cell's text: the table's first match, its page brought up.
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(1, "Mutter"), nullptr, -1, row));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(currentPage(), QStringLiteral("zeilen"));
    EXPECT_TRUE(waitFor([&] { return table->hasFocus(); }));
    EXPECT_EQ(table->currentCell().row(), 1);
    // From the middle of row 3 a match later in row 3 comes first ...
    table->setCurrentCell(3, 0);
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(1, "40"), table, 3, row));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(table->currentCell().column(), 1);
    // ... then the rows after it, and a match above only after wrapping.
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(1, "Mutter"), table, 3, row));
    EXPECT_EQ(row, 1);
    // A heading, by what 2.
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(2, "Menge"), nullptr, -1, row));
    EXPECT_EQ(table->currentCell().column(), 1);
    // A server id with a row that is not found still focuses that row.
    EXPECT_TRUE(S3SetFocusChild(screen, criteria(5, "0"), nullptr, 4, row));
    EXPECT_EQ(table->currentCell().row(), 4);
    // A server id needs a row of its own or a number: no remembered row, no row below -1.
    for (const auto& [pattern, rowIndex] : {std::pair<const char*, int>{"0", -1}, {"0", -2}, {"7", -2}, {"7", -3}}) {
        SCOPED_TRACE(rowIndex);
        EXPECT_FALSE(S3SetFocusChild(screen, criteria(5, pattern), nullptr, rowIndex, row)) << pattern;
        EXPECT_EQ(table->currentCell().row(), 4);
    }
    EXPECT_FALSE(S3SetFocusChild(screen, criteria(1, "Gibtesnicht"), nullptr, -1, row));
}

// A search for a row looks at the screen's zoom window before its other
// windows, and at its normal windows before its sub-windows, whatever order
// the windows were opened in; a search without a row looks at the
// sub-windows before the table. Each case builds the screen's windows anew,
// the sub-window listed before the main window and (when asked) the zoom
// window last; a hit elsewhere than the main window opens that window.
TEST_P(ScreenFocus, ZoomWindowsAndSubWindowsAreSearchedInTheirPlaces)
{
    const char* const main = "DIALOG NAME \"haupt\" TEXT \"Haupt\" GRID_LAYOUT 1;\n"
                             "EDIT NAME \"notiz\" DIM 20 1;\n"
                             "TABLE NAME \"positionen\" EDITABLE DIM 40 4;\n"
                             "  EDIT NAME \"artikel\" TEXT \"Artikel\" DIM 12 1 ID 101;\n"
                             "  EDIT NAME \"menge\" TEXT \"Menge\" DIM 6 1 ID 102;\n"
                             "END\n"
                             "END\n";
    const char* const sub = "DIALOG NAME \"unter\" TEXT \"Unter\" GRID_LAYOUT 1 SUBMASK 1;\n"
                            "EDIT NAME \"notiz\" DIM 20 1; EDIT NAME \"preis\" DIM 10 1;\n"
                            "END\n";
    const char* const zoom = "DIALOG NAME \"zoom\" TEXT \"Zeile\" GRID_LAYOUT 1 SUBMASK AUTO;\n"
                             "EDIT NAME \"notiz\" DIM 20 1;\n"
                             "END\n";
    const struct
    {
        const char* name;
        bool withZoom;
        const char* pattern;
        int rowIndex;
        // The window that has the hit, and the row reported.
        const char* window;
        int row;
    } cases[] = {
        {"a row: the zoom window before the others", true, "notiz", 1, "zoom", 1},
        {"a row: the normal window before the sub-window opened earlier", false, "notiz", 1, "haupt", -1},
        {"a row: the sub-window when only it has the name", false, "preis", 1, "unter", -1},
        {"no row: the sub-window before the table", false, "preis", -1, "unter", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* model = new RecordingModel;
        QString error;
        s3DocWindow* mainFrame = buildLayout(QString::fromLatin1(main), GetParam(), &error, {}, model);
        ASSERT_NE(mainFrame, nullptr) << error.toStdString();
        // A layout of only a sub-window has no main window to answer: it is the model's newest frame.
        buildLayout(QString::fromLatin1(sub), GetParam(), &error, {}, model);
        ASSERT_EQ(model->allFrames().size(), 2) << error.toStdString();
        s3DocWindow* subFrame = model->allFrames().last();
        // The main window stays the current one; the sub-window comes first in the list.
        model->unregisterFrame(mainFrame);
        model->registerFrame(mainFrame);
        s3DocWindow* zoomFrame = nullptr;
        if (c.withZoom) {
            buildLayout(QString::fromLatin1(zoom), GetParam(), &error, {}, model);
            ASSERT_EQ(model->allFrames().size(), 3) << error.toStdString();
            zoomFrame = model->allFrames().last();
            ASSERT_TRUE(zoomFrame->isZoomWindow());
        }
        ASSERT_TRUE(subFrame->isSubWindow());
        ASSERT_EQ(model->allFrames().first(), subFrame);
        mainFrame->setFrameGeometry(QRect(60, 60, 520, 360));
        mainFrame->show();
        QApplication::setActiveWindow(shownWidget(mainFrame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(mainFrame)->window()));
        ASSERT_EQ(model->aktFrame(), mainFrame);
        s3Table* rows = model->table();
        ASSERT_NE(rows, nullptr);
        for (int r = 0; r < 3; ++r) {
            s3WidgetDataItem item(s3String("Teil"), s3String(), s3TransparentColor(), s3TransparentColor(), false, r);
            item.setColumn(0);
            model->setTableData(rows, item);
        }
        rows->setCurrentCell(c.rowIndex < 0 ? 0 : c.rowIndex, 0);

        int row = -9;
        EXPECT_TRUE(S3SetFocusChild(model, criteria(3, c.pattern), c.rowIndex < 0 ? nullptr : rows, c.rowIndex, row));
        EXPECT_EQ(row, c.row);
        ASSERT_NE(model->aktFrame(), nullptr);
        EXPECT_EQ(QString(model->aktFrame()->name()), QLatin1String(c.window));
        s3IWidget* hit = widgetNamed(model->aktFrame(), QString::fromLatin1(c.pattern));
        ASSERT_NE(hit, nullptr);
        // The window's own focus: a window just opened need not be the active one yet.
        QWidget* input = shownWidget(hit);
        EXPECT_TRUE(waitFor([&] {
            QWidget* focus = input->window()->focusWidget();
            return focus != nullptr && (focus == input || input->isAncestorOf(focus));
        }));

        const QList<s3DocWindow*> frames = model->allFrames();
        for (s3DocWindow* f : frames)
            delete f;
        QApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenFocus, ::testing::Values(Look::Qt, Look::Native), tableLookName);

} // namespace
