#pragma once

// The Qt view inside the Qt tree: decides what a click, a double click and
// the tree keys mean, reports them to the tree's input handler, and keeps its
// only column as wide as its widest visible text.
#include <core/s3string.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

class s3InputHandlerTree;
class s3TreeQt;

class s3TreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit s3TreeView(s3TreeQt* tree);

    void setOpenSingleClick(bool on) { m_openSingleClick = on; }
    bool openSingleClick() const { return m_openSingleClick; }
    // True without handler or tree, else whether the window takes user events.
    bool eventsOn() const;
    void scheduleLayout() { scheduleDelayedItemsLayout(); }
    // Fits the column and lays the items out at once.
    void layoutNow();
    bool isNode(const QModelIndex& index) const;
    // The user changed the expansion of the index.
    void expansionToggled(const QModelIndex& index);

signals:
    void focusIn();
    void focusOut();

public slots:
    void resizeLastColumnToContents();

private slots:
    void resizeTimeout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    s3InputHandlerTree* handler() const;
    // What sizeHintForColumn answers, with each entry's own width measured
    // once and kept in the entry until it or the measure's conditions change.
    int lastColumnWidthHint(int column);
    quint32 measureStamp(const QStyleOptionViewItem& option);
    void restartResizeTimer(const char* name);

    s3TreeQt* m_tree;
    bool m_openSingleClick;
    bool m_expandedByClick = false;
    int m_lastColumnWidth = -1;
    // The column of a hidden view is fitted when the view is shown.
    bool m_resizeWhenShown = false;
    QTimer m_resizeTimer;
    // The time of the last change: the timer runs out 20 ms after it, without
    // being started anew for each change of a burst.
    QElapsedTimer m_sinceChange;
    // What the kept widths of the entries were measured with.
    struct MeasureConditions
    {
        QFont viewFont;
        QVariant entryFont;
        QSize decorationSize;
        const QStyle* style = nullptr;
        const QAbstractItemDelegate* delegate = nullptr;
        const QAbstractItemModel* model = nullptr;
        int treeImagesChanges = -1;
        bool operator==(const MeasureConditions& o) const
        {
            return viewFont == o.viewFont && entryFont == o.entryFont && decorationSize == o.decorationSize && style == o.style && delegate == o.delegate && model == o.model && treeImagesChanges == o.treeImagesChanges;
        }
    };
    MeasureConditions m_measured;
    quint32 m_measureStamp = 0;
};

// The match test of the Qt tree's search.
class s3TreeModelIndexCompare
{
public:
    // field: 0 the entry's text, 1 its data text, 2 both (text first).
    s3TreeModelIndexCompare(const s3String& word, bool caseSensitive, bool wholeWord, int field)
        : m_word(word), m_caseSensitive(caseSensitive), m_wholeWord(wholeWord), m_field(field)
    {
    }
    bool operator()(const QModelIndex& index) const;

private:
    s3String m_word;
    bool m_caseSensitive;
    bool m_wholeWord;
    int m_field;
};
