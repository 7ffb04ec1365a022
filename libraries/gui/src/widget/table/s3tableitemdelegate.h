#pragma once

// Paints every cell of the Qt-look table by its column's cell type (texts by
// the style; buttons, check boxes, combo boxes, icons and images on top) and
// makes, fills and reads the cell editors: a combo box for cells with choices,
// a line edit for the others. Return and Tab commit, Pause and Escape cancel.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QMouseEvent;
class s3Table;
class s3TableView;

// Handed to the style while a text cell is painted, never shown: it carries
// the view's text margin and whether the cell is an editable mandatory one.
class s3EditCellWidget : public QWidget
{
    Q_OBJECT
public:
    explicit s3EditCellWidget(s3TableView* view) : m_view(view) {}
    s3TableView* tableView() const { return m_view; }
    int textMargin() const { return m_textMargin; }
    void setTextMargin(int margin) { m_textMargin = margin; }
    bool isMandatory() const { return m_mandatory; }
    void setMandatory(bool on) { m_mandatory = on; }

private:
    s3TableView* m_view;
    int m_textMargin = 0;
    bool m_mandatory = false;
};

class s3TableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit s3TableItemDelegate(s3TableView* view);
    ~s3TableItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Hands Tab (finish) or Escape to the open editor, as the user's key.
    void sendKeyToEditor(bool finish);
    // Takes over the open editor's value and leaves it open.
    void commitOpenEditor();

public slots:
    void escapeEditor();
    void onViewMouseEvent(QMouseEvent* event);
    void onComboAboutToShow();
    void commitSender();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QWidget* createComboEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QWidget* createLineEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void setPressed(const QModelIndex& index);

    s3Table* m_table;
    s3TableView* m_view;
    // Handed to the style for every text cell painted; made once.
    mutable s3EditCellWidget* m_cellWidget = nullptr;
    QPersistentModelIndex m_pressedIndex;
    bool m_pressedShown = false;
};
