#pragma once

// The order screen the table tests share: a window from layout text holding a
// table of order rows (article, quantity, delivered, store, PIN) and a field
// after it, built by the generator in the look of the test's parameter for a
// model that records every event. Rows arrive as the server sends them, cell
// by cell.
#include "frame_support.h"
#include "grid_library.h"
#include "generator_support.h"

#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tableview.h"
#include "widget/table/s3tablewin.h"

#include <core/s3color.h>

#include <platform/datatable.h>
#include <platform/qtwindow.h>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

enum OrderColumn { Article = 0,
                   Quantity = 1,
                   Delivered = 2,
                   Store = 3,
                   Pin = 4 };

inline const char* orderScreenLayout()
{
    return "DIALOG NAME \"auftrag\" TEXT \"Auftrag 4711\" GRID_LAYOUT 1;\n"
           "TABLE NAME \"positionen\" EDITABLE DIM 62 9 FILL_BOTH;\n"
           "  EDIT NAME \"artikel\" TEXT \"Artikel\" DIM 16 1 MAXCHAR 30;\n"
           "  EDIT NAME \"menge\" TEXT \"Menge\" DIM 6 1 RIGHT MAXCHAR 8;\n"
           "  CHECKBOX NAME \"geliefert\" TEXT \"Geliefert\";\n"
           "  COMBOBOX NAME \"lager\" TEXT \"Lager\" DIM 10 1 SCOPE \"-ohneLager\";\n"
           "  EDIT NAME \"pin\" TEXT \"PIN\" DIM 6 1 PASSWORD MAXCHAR 12;\n"
           "END\n"
           "EDIT NAME \"notiz\" DIM 30 1;\n"
           "END\n";
}

// One row as the server sends it.
struct OrderRow
{
    const char* article;
    const char* quantity;
    bool delivered;
    const char* store;
    const char* pin;
};

class TableLooks : public ::testing::TestWithParam<Look>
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
        frame = buildLayout(QString::fromLatin1(orderScreenLayout()), GetParam(), &buildError, {}, screen);
        ASSERT_NE(frame, nullptr) << buildError.toStdString();
        table = s3IWidget::toTable(widgetNamed(frame, QStringLiteral("positionen")));
        ASSERT_NE(table, nullptr);
        note = widgetNamed(frame, QStringLiteral("notiz"));
        frame->setFrameGeometry(QRect(80, 80, 640, 360));
        frame->show();
        QApplication::setActiveWindow(shownWidget(frame)->window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        screen->onEvent = [this](s3Event& event) {
            // The screen appends a row where the clerk asks for one, as a
            // database screen does, and opens it for input.
            if (event.isActionType() && event.actionName() == QLatin1String("TabelleZeileAnfuegen")) {
                const int row = table->rowCount();
                screen->insertRow(table, row);
                unprotect(row);
            }
        };
    }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        QApplication::processEvents();
        grid_.reset();
        s3UnloadMessageDictionary();
    }

    void send(int row, int column, const QString& value, const QColor& text = s3TransparentColor(),
              const QColor& background = s3TransparentColor(), const QStringList& choices = {})
    {
        s3WidgetDataItem item(s3String(value), s3String(), text, background, false, row);
        item.setColumn(column);
        item.setColumnValues(choices);
        screen->setTableData(table, item);
    }
    void sendRow(int row, const OrderRow& r)
    {
        send(row, Article, QString::fromUtf8(r.article));
        send(row, Quantity, QString::fromUtf8(r.quantity));
        send(row, Delivered, s3BoolText(r.delivered));
        send(row, Store, QString::fromUtf8(r.store), s3TransparentColor(), s3TransparentColor(),
             {QStringLiteral("Nord"), QStringLiteral("Sued"), QStringLiteral("Hafen")});
        send(row, Pin, QString::fromUtf8(r.pin));
        unprotect(row);
    }
    void unprotect(int row)
    {
        for (int c = 0; c < table->columnCount(); ++c)
            table->setCellReadOnly(s3TableCell(table, row, c), false);
    }
    void sendRows(std::initializer_list<OrderRow> rows)
    {
        int row = table->rowCount();
        for (const OrderRow& r : rows)
            sendRow(row++, r);
        QApplication::processEvents();
    }
    s3String text(int row, int column) const { return table->cellText(s3TableCell(table, row, column)); }
    s3TableView* view() const
    {
        s3TableQt* qt = table->toTableQt();
        return qt ? qt->view() : nullptr;
    }
    // The native look's grid window.
    HWND grid() const
    {
        s3TableWin* win = table->toTableWin();
        return win && win->dataTable() ? reinterpret_cast<HWND>(win->dataTable()->winId()) : nullptr;
    }
    // The widget that takes the clerk's keys and clicks.
    QWidget* input() const
    {
        s3TableView* v = view();
        if (v)
            return v;
        return grid() ? QWidgetFromWindow(grid()) : shownWidget(table);
    }
    QWidget* cellArea() const
    {
        s3TableView* v = view();
        return v ? v->viewport() : input();
    }
    QPoint cellCentre(int row, int column) const
    {
        const QRect r = table->cellRect(s3TableCell(table, row, column));
        return cellArea()->mapFromGlobal(r.center());
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : input();
        QTest::keyClick(target, Qt::Key(keyCode), modifiers);
        QApplication::processEvents();
    }
    // Each key goes where the focus is now, as a person's keys do: the first
    // letter may open an editor that takes the rest.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QApplication::processEvents();
        }
    }
    void focusTable()
    {
        table->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    s3TableCell current() const { return table->currentCell(); }
    // The open cell editor's line edit; null when none is open.
    QLineEdit* editor() const
    {
        if (s3TableView* v = view())
            return qobject_cast<QLineEdit*>(v->currentEditor());
        const auto edit = grid() ? reinterpret_cast<HWND>(SendMessageW(grid(), DTM_GETEDITHWND, 0, 0)) : nullptr;
        return edit ? qobject_cast<QLineEdit*>(QControlFromWindow(edit)) : nullptr;
    }

    std::unique_ptr<GridLibrary> grid_;
    RecordingModel* screen = nullptr;
    s3DocWindow* frame = nullptr;
    s3Table* table = nullptr;
    s3IWidget* note = nullptr;
};

inline std::string tableLookName(const ::testing::TestParamInfo<Look>& info)
{
    return lookName(info.param);
}
