// A new column order given to a table (as a stored configuration is read
// back): each column that has to move is moved once and the screen hears of
// each move, and of the whole change exactly once.
#include "table_fixture.h"

#include "widget/table/s3columnconfiguration.h"

#include <algorithm>

namespace {

// The order screen's model, counting what the column moves tell it.
class MoveCountingModel : public RecordingModel
{
public:
    void notifyColumnMoved(s3Table*, int movedColumn, int insertAt) override { moved << qMakePair(movedColumn, insertAt); }
    void notifyColumnMoveDone(s3Table*) override { ++done; }
    QVector<QPair<int, int>> moved;
    int done = 0;
};

class ColumnOrder : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Look::Native) {
            m_grid = std::make_unique<GridLibrary>();
            ASSERT_TRUE(m_grid->loaded());
        }
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        model = new MoveCountingModel;
        QString buildError;
        frame = buildLayout(QString::fromLatin1(orderScreenLayout()), GetParam(), &buildError, {}, model);
        ASSERT_NE(frame, nullptr) << buildError.toStdString();
        table = s3IWidget::toTable(widgetNamed(frame, QStringLiteral("positionen")));
        ASSERT_NE(table, nullptr);
        frame->show();
    }
    void TearDown() override
    {
        delete frame;
        QApplication::processEvents();
        m_grid.reset();
        s3UnloadMessageDictionary();
    }

    std::unique_ptr<GridLibrary> m_grid;
    MoveCountingModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    s3Table* table = nullptr;
};

} // namespace

TEST_P(ColumnOrder, EachColumnOutOfPlaceMovesOnceAndTheScreenHearsTheEndOnce)
{
    s3ColumnConfiguration config(table);
    const QVector<int> standard = config.actualColumnOrder();
    ASSERT_GE(standard.size(), 3);
    QVector<int> reversed = standard;
    std::reverse(reversed.begin(), reversed.end());
    QVector<int> firstTwoSwapped = standard;
    std::swap(firstTwoSwapped[0], firstTwoSwapped[1]);
    const struct
    {
        const char* name;
        QVector<int> order;
        int moves;
        int done;
        QVector<int> shown;
    } cases[] = {
        {"reversed: every place but the last", reversed, int(standard.size()) - 1, 1, reversed},
        {"the same order again: nothing moves, the end is still told", reversed, 0, 1, reversed},
        {"back to the first order", standard, int(standard.size()) - 1, 1, standard},
        {"two swapped: one move", firstTwoSwapped, 1, 1, firstTwoSwapped},
        {"an order of another size changes nothing", QVector<int>{0, 1}, 0, 0, firstTwoSwapped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->moved.clear();
        model->done = 0;
        config.setColumnOrder(c.order);
        EXPECT_EQ(model->moved.size(), c.moves);
        EXPECT_EQ(model->done, c.done);
        EXPECT_EQ(config.actualColumnOrder(), c.shown);
    }
    // The first move of a swap names the column that moved and the one it went before.
    config.setColumnOrder(standard);
    ASSERT_EQ(model->moved.size(), 1);
    EXPECT_EQ(model->moved.first(), qMakePair(standard[0], standard[1]));
}

INSTANTIATE_TEST_SUITE_P(BothLooks, ColumnOrder, ::testing::Values(Look::Qt, Look::Native), lookParamName);
