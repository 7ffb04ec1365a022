/*
 * Shows the combo box's model as a multi-column list and sizes it before opening. Columns are
 * appended to the shared model, their header texts blanked, and the popup's minimum width is then
 * summed from them, so the columns have to be in place before the width is computed.
 */
#include "widget/combo/s3comboboxpopup.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

s3ComboBoxPopup::s3ComboBoxPopup(QComboBox* comboBox) : QTreeView(comboBox), m_comboBox(comboBox)
{
    if (comboBox)
        setModel(comboBox->model());
    header()->hide();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setMinimumSectionSize(0);
    clearHeaderTexts();
    header()->setDefaultSectionSize(0);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setAutoScroll(false);
}

int s3ComboBoxPopup::ensureColumnCount(int n)
{
    QAbstractItemModel* m = model();
    if (!m)
        return -1;
    const int c = m->columnCount();
    // With 1 column and n = 3, two are appended at index 1 and 2 is returned; existing columns are
    // not removed.
    if (n - c < 1)
        return 0;
    m->insertColumns(c, n - c);
    clearHeaderTexts();
    return n - c;
}

void s3ComboBoxPopup::clearHeaderTexts()
{
    QAbstractItemModel* m = model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        m->setHeaderData(c, Qt::Horizontal, QString(), Qt::EditRole);
}

void s3ComboBoxPopup::adjustWidth()
{
    QAbstractItemModel* m = model();
    QHeaderView* h = header();
    if (!m || !h)
        return;
    int width = 0;
    for (int c = 0; c < m->columnCount(); ++c) {
        // A stretched column's current width follows the view, so its content hint is used
        // instead.
        const bool stretching = h->sectionResizeMode(c) == QHeaderView::Stretch || (c == h->count() - 1 && h->stretchLastSection());
        width += stretching ? sizeHintForColumn(c) : columnWidth(c);
    }
    Qt::ScrollBarPolicy policy = Qt::ScrollBarAlwaysOff;
    if (m_comboBox) {
        if (m->rowCount() > m_comboBox->maxVisibleItems())
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Where no screen lies under the box (off-screen platforms) nothing limits it.
        if (const QScreen* screen = QGuiApplication::screenAt(m_comboBox->mapToGlobal(m_comboBox->rect().center()))) {
            // On an area 1920 pixels wide the limit is 1728; columns beyond it are reached with
            // the scroll bar.
            const int limit = screen->availableGeometry().width() * 90 / 100;
            if (width > limit) {
                width = limit;
                policy = Qt::ScrollBarAlwaysOn;
            }
        }
    }
    setMinimumWidth(width);
    setHorizontalScrollBarPolicy(policy);
}
