/*
 * Draws the cells of the table view and provides their editors. paint lets the style draw the item
 * first, then puts a button, check box, combo box or picture on top, depending on the column.
 * createEditor opens a combo box or a line edit; setEditorData fills it, and setModelData writes
 * the value back once commitData has been emitted. Closing goes through eventFilter, which also
 * receives made-up Tab and Escape keys from sendKeyToEditor. The view's mouse events feed the
 * pressed index and flag, from which paint decides whether a button looks sunken.
 */
#include "widget/table/s3tableitemdelegate.h"
#include <core/s3commandtext.h>

#include "event/s3event.h"
#include "event/s3contenthelpers.h"
#include "event/s3func.h"
#include "event/s3inputhandlerbase.h"
#include "event/s3shortcut.h"
#include "widget/combo/s3combobox.h"
#include "widget/combo/s3comboboxmodel.h"
#include "widget/edit/s3lineedit.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablemodel.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace {

// A picture of the size centred in the target: at its own size, or scaled to
// fit with its aspect kept.
QRect fitRect(const QSize& size, const QRect& target, bool scale)
{
    // Scaling keeps the proportions: 200 x 100 in a 50 x 50 target becomes 50 x 25. Unscaled, the
    // size stays as it is even if the target is smaller.
    QSize fitted = size;
    if (scale)
        fitted.scale(target.size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), fitted);
    r.moveCenter(target.center());
    return r;
}

} // namespace

s3TableItemDelegate::s3TableItemDelegate(s3TableView* view)
    : QStyledItemDelegate(view), m_table(view ? view->table() : nullptr), m_view(view)
{
    // Without a view the delegate stays unattached, which is why the other methods test m_view and
    // m_table before they work.
    if (!view)
        return;
    view->setItemDelegate(this);
    connect(view, &s3TableView::mouseEvent, this, &s3TableItemDelegate::onViewMouseEvent);
}

s3TableItemDelegate::~s3TableItemDelegate()
{
    delete m_cellWidget;
}

void s3TableItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The model gives the highlight colours itself: a selected cell looks
    // like an unselected one. Only a selected cell paints with them.
    if (option->state & QStyle::State_Selected) {
        // setBrush without a colour group sets the brush for all groups, so these colours survive
        // the switch to Disabled or Active further down.
        const QBrush text = option->palette.brush(QPalette::Text);
        if (text.style() != Qt::NoBrush) {
            option->palette.setBrush(QPalette::WindowText, text);
            option->palette.setBrush(QPalette::HighlightedText, text);
        }
        if (option->backgroundBrush.style() != Qt::NoBrush) {
            option->palette.setBrush(QPalette::Window, option->backgroundBrush);
            option->palette.setBrush(QPalette::Highlight, option->backgroundBrush);
        }
    }
    // The enabled state follows the cell's read-only state and not the item flags, so it replaces
    // whatever the base class has set.
    const bool readOnly = m_table && m_table->isCellReadOnly(s3TableCell(m_table, index.row(), index.column()));
    if (readOnly) {
        option->state &= ~QStyle::State_Enabled;
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    } else {
        option->state |= QStyle::State_Enabled;
        option->palette.setCurrentColorGroup(QPalette::Active);
    }
    // A text wider than its cell ends in "…", as in the native look, never in half a letter.
    option->textElideMode = Qt::ElideRight;
}

void s3TableItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const s3TableColumn* column = m_table ? m_table->column(index.column()) : nullptr;
    if (glob::testFlag(163))
        glob::traceLine(s3String("s3TableItemDelegate::paint") +
                        s3String("() this = %1, cell = %2, rect = %3, type = %4")
                            .arg(s3String::hex(this), s3TableCell(index).toString(),
                                 QStringLiteral("%1,%2 %3x%4").arg(option.rect.x()).arg(option.rect.y()).arg(option.rect.width()).arg(option.rect.height()),
                                 column ? column->cellTypeName() : s3String("none")));
    if (!column || !m_view)
        return;
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    // The focus mark is held back here and drawn last from the untouched option, so that the
    // cell's content cannot cover it.
    copy.state &= ~QStyle::State_HasFocus;
    QStyle* style = m_view->style();
    const s3TableCell cell(m_table, index.row(), index.column());
    if (column->isTextEditable() || column->isSelection()) {
        // One helper widget, made on first use, stands in for all text and selection cells. Its
        // margin and mandatory state must be set before each drawControl call, since they still
        // hold the previous cell's values.
        if (!m_cellWidget)
            m_cellWidget = new s3EditCellWidget(m_view);
        m_cellWidget->setTextMargin(m_view->textMargin());
        m_cellWidget->setMandatory(m_table->isCellMandatoryEditable(cell));
        style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, m_cellWidget);
    } else {
        // The other kinds show their value as a control or picture, so only the item's background
        // is wanted from this call.
        copy.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, m_view);
    }
    // From here on the content is placed inside the focus rectangle, the same one
    // updateEditorGeometry gives an editor.
    copy.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &copy, m_view);
    const bool readOnly = m_table->isCellReadOnly(cell);
    auto* qtTable = m_table->toTableQt();
    if (column->isButtonLike()) {
        QStyleOptionButton button;
        button.rect = copy.rect;
        button.palette = copy.palette;
        // The button looks sunken only while the mouse is over the cell where the press began;
        // onViewMouseEvent keeps both members up to date.
        const bool pressed = m_pressedShown && m_pressedIndex == index && !readOnly;
        button.state = pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (!readOnly)
            button.state |= QStyle::State_Enabled;
        button.icon = m_table->cellIcon(cell);
        button.iconSize = QSize(16, 16);
        style->drawControl(QStyle::CE_PushButton, &button, painter, m_view);
    } else if (column->isCheckBox()) {
        QStyleOptionButton box;
        // Only the common base part is taken over (state, rectangle, palette and the like), as the
        // two option types differ beyond it.
        box.QStyleOption::operator=(copy);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, m_view);
        // The indicator keeps the size the style gives it and is moved to the middle of the cell.
        box.rect = fitRect(indicator.size(), copy.rect, false);
        // The box keeps its own white face on any row colour.
        box.palette.setBrush(QPalette::Base, QApplication::palette().base());
        // Both flags are cleared first, because the copied item state may already carry one and
        // the box must end up with exactly one.
        box.state &= ~(QStyle::State_On | QStyle::State_Off);
        box.state |= index.data(Qt::DisplayRole).toBool() ? QStyle::State_On : QStyle::State_Off;
        style->drawControl(QStyle::CE_CheckBox, &box, painter, m_view);
    } else if (qtTable && qtTable->opensEditorOnClick(index)) {
        QStyleOptionComboBox combo;
        combo.QStyleOption::operator=(copy);
        style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, m_view);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            painter->save();
            painter->setFont(copy.font);
            combo.currentText = text;
            // The combo label is painted with the button text role, so the cell's own text colour
            // is carried over to it.
            combo.palette.setColor(QPalette::ButtonText, copy.palette.color(QPalette::Text));
            style->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, m_view);
            painter->restore();
        }
    } else if (column->isIcon() || column->isImage()) {
        const QPixmap pixmap = m_table->cellImage(cell);
        if (!pixmap.isNull()) {
            // Images are scaled to fit the cell, icons keep their size. In a cell without room a
            // scaled picture has no valid rectangle and is not drawn.
            const QRect target = fitRect(pixmap.size(), copy.rect, column->isImage());
            if (target.isValid())
                painter->drawPixmap(target, pixmap);
        }
    }
    if (option.state & QStyle::State_HasFocus)
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &copy, painter, m_view);
}

QWidget* s3TableItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // An editor opens only while the keyboard focus is in the view or the would-be parent, so a
    // table without focus does not start editing.
    if (!parent || !m_table || !m_view || !(parent->hasFocus() || m_view->hasFocus()))
        return nullptr;
    if (!m_table->isEditable() || !m_table->eventsOn())
        return nullptr;
    const s3TableCell cell(m_table, index.row(), index.column());
    if (m_table->isCellReadOnly(cell)) {
        // An attempt to edit a read-only cell is still reported for the table, although no editor
        // opens.
        s3ProcessReadOnlyEdited(m_table, false);
        return nullptr;
    }
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    auto* qtTable = m_table->toTableQt();
    QWidget* editor = qtTable && qtTable->opensEditorOnClick(index) ? createComboEditor(parent, copy, index)
                                                                    : createLineEditor(parent, copy, index);
    if (!editor)
        return nullptr;
    // Input in the editor is attributed to the table, which becomes the owner of the value. An
    // editor without an input handler is simply left as it is.
    if (s3InputHandlerBase* handler = s3GetInputHandler(s3IWidgetOf(editor))) {
        handler->setRedirFocus(false);
        handler->setValueOwner(m_table);
    }
    // Called only once an editor really exists, so refused attempts do not count as a started
    // edit.
    m_table->editStarted();
    return editor;
}

QWidget* s3TableItemDelegate::createComboEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    const auto* model = qobject_cast<const s3TableModel*>(index.model());
    const s3TableColumn* column = m_table->column(index.column());
    const QStringList values = model ? model->cellColumnValues(index) : QStringList();
    // A combo cell without choices cannot be edited.
    if (values.isEmpty() || !column)
        return nullptr;
    auto* combo = new s3TableComboBox(parent, s3IsAzIFieldType(column->serverName()));
    combo->setFont(option.font);
    auto* comboModel = new s3ComboBoxModel(combo);
    comboModel->setTextColor(m_table->colourSet().text);
    combo->setModel(comboModel);
    connect(combo, &s3TableComboBox::aboutToShow, this, &s3TableItemDelegate::onComboAboutToShow);
    // The commit is connected directly and the two escapes below are queued. A chosen value thus
    // reaches the model before the editor closes, and the combo box can finish its own event
    // before escapeEditor closes it.
    connect(combo, &s3ComboBox::itemSelectionChanged, this, &s3TableItemDelegate::commitSender);
    connect(combo, &s3TableComboBox::keyPressed, this, &s3TableItemDelegate::escapeEditor, Qt::QueuedConnection);
    connect(combo, &s3TableComboBox::closed, this, &s3TableItemDelegate::escapeEditor, Qt::QueuedConnection);
    combo->setItems(values);
    return combo;
}

QWidget* s3TableItemDelegate::createLineEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const s3TableColumn* column = m_table->column(index.column());
    if (!column)
        return nullptr;
    s3EditFieldSpec description;
    description.m_password = column->isPassword();
    description.m_alignment = int(column->m_alignment & Qt::AlignHorizontal_Mask);
    description.m_valueColor = column->hasValueColor();
    auto* edit = new s3LineEdit(nullptr, QRect(), description);
    edit->setParent(parent);
    edit->setMaxLength(column->maxChar());
    // A numeric column takes only what a number is written with.
    if (const QString chars = s3NumericFieldChars(m_table, column->serverName()); !chars.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QLatin1Char('[') + QRegularExpression::escape(chars) + QStringLiteral("]*")), edit));
    edit->QLineEdit::setAlignment(column->m_alignment);
    edit->setFrame(false);
    // The same margin is used when paint draws the cell, so the text keeps its place when the
    // editor opens.
    const int margin = m_view->textMargin();
    edit->setTotalTextMargins(margin, 0, margin, 0);
    edit->setFontDescriptor(nullptr);
    // Such a column commits with each keystroke, so its colour can follow the value. textEdited
    // fires for user input only; filling the field from setEditorData does not write back to the
    // model.
    if (column->hasValueColor())
        connect(edit, &QLineEdit::textEdited, this, &s3TableItemDelegate::commitSender);
    return edit;
}

void s3TableItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    if (editor && m_view)
        editor->setGeometry(m_view->style()->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, m_view));
}

void s3TableItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // Needed for the trace alone: a password column is logged as a mask, here and in setModelData.
    const bool password = m_table && m_table->isPasswordColumn(index.column());
    if (glob::testFlag(421))
        glob::traceLine(s3String("s3TableItemDelegate::setEditorData") +
                        s3String("() index = [%1, %2] text = \"%3\"")
                            .arg(QString::number(index.row()), QString::number(index.column()), password ? QLatin1String(s3SecretMask) : text));
    if (auto* edit = dynamic_cast<s3LineEdit*>(editor)) {
        const QVariant font = index.data(Qt::FontRole);
        if (font.isValid())
            edit->QLineEdit::setFont(font.value<QFont>());
        const QColor foreground = index.data(Qt::ForegroundRole).value<QColor>();
        const QColor background = index.data(Qt::BackgroundRole).value<QColor>();
        const bool mandatory = m_table && m_table->isCellMandatoryEditable(s3TableCell(m_table, index.row(), index.column()));
        // Text, colours and the mandatory mark are handed over together, so the open editor
        // matches the cell it covers.
        edit->setWidgetData(s3WidgetDataItem(text, s3String(), foreground, background, mandatory, -1));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void s3TableItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QVariant value;
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        value = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
        value = combo->currentText();
    if (glob::testFlag(421)) {
        const bool password = m_table && m_table->isPasswordColumn(index.column());
        glob::traceLine(s3String("s3TableItemDelegate::setModelData") +
                        s3String("()  index = [%1, %2] text = \"%3\"")
                            .arg(QString::number(index.row()), QString::number(index.column()),
                                 password ? QString(QLatin1String(s3SecretMask)) : value.toString()));
    }
    // An emptied field still gives a valid QVariant holding an empty string, so clearing a cell is
    // stored. Only an editor that is neither a line edit nor a combo box leaves the value invalid
    // and takes the base route.
    if (value.isValid())
        model->setData(index, value, Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

bool s3TableItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (!object || !event)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Pause works like Escape: escapeEditor sends an Escape key through this same filter, and
        // the base class then closes the editor without committing. The keypad flag is ignored
        // when modifiers are compared.
        if (key->key() == Qt::Key_Pause && mods == Qt::NoModifier) {
            escapeEditor();
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Return && mods == Qt::NoModifier) {
            // The base filter arranges the commit and the closing; returning true afterwards keeps
            // Return from reaching the editor as well. The keypad's Enter is a different key and
            // takes the base route at the end.
            QStyledItemDelegate::eventFilter(object, event);
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            QStyledItemDelegate::eventFilter(object, event);
            // The base filter has already committed and closed the editor. Ignoring the event
            // while returning true lets Qt offer the key to the parent widgets too.
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Pause && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Accepting the override makes Qt deliver Pause as an ordinary key press, which the
            // branch above handles, instead of triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Ends the open editor as if the user had pressed a key: Tab commits and closes, Escape closes and
// drops the input. The event goes straight to eventFilter and never through the event queue, so
// the result is there on return. Without an open editor nothing happens.
void s3TableItemDelegate::sendKeyToEditor(bool finish)
{
    QWidget* editor = m_view ? m_view->currentEditor() : nullptr;
    if (!editor)
        return;
    QKeyEvent key(QEvent::KeyPress, finish ? Qt::Key_Tab : Qt::Key_Escape, Qt::NoModifier);
    eventFilter(editor, &key);
}

// Emitting commitData makes the view call setModelData; the editor stays open, unlike with
// sendKeyToEditor.
void s3TableItemDelegate::commitOpenEditor()
{
    if (QWidget* editor = m_view ? m_view->currentEditor() : nullptr)
        emit commitData(editor);
}

void s3TableItemDelegate::escapeEditor()
{
    if (glob::testFlag(421))
        glob::traceLine(s3String("s3TableItemDelegate::escapeEditor") + s3String("()"));
    sendKeyToEditor(false);
}

void s3TableItemDelegate::onComboAboutToShow()
{
    // Brings the cell fully into sight before the list opens beside it.
    if (m_view)
        m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::EnsureVisible);
}

void s3TableItemDelegate::commitSender()
{
    // One slot serves both kinds of editor, as the sender is the editor itself. Called directly
    // and not through a signal, it finds no sender and does nothing.
    if (auto* widget = qobject_cast<QWidget*>(sender()))
        emit commitData(widget);
}

void s3TableItemDelegate::setPressed(const QModelIndex& index)
{
    m_pressedIndex = index;
    // An invalid index therefore clears both members, which is how the release ends a press.
    m_pressedShown = index.isValid();
}

void s3TableItemDelegate::onViewMouseEvent(QMouseEvent* event)
{
    if (!m_view || !m_table)
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            const QModelIndex index = m_view->indexAt(event->pos());
            // A press on a column's grid line belongs to resizing and must not push the button in.
            if (index.isValid() && m_table->isButtonColumn(index.column()) && m_view->columnGridLineAt(event->pos()) < 0) {
                setPressed(index);
                m_view->updateCell(index);
            }
        }
        break;
    case QEvent::MouseMove:
        if ((event->buttons() & Qt::LeftButton) && m_pressedIndex.isValid()) {
            const bool over = m_view->indexAt(event->pos()) == m_pressedIndex;
            // The cell is refreshed only when the mouse crosses its border, not on each move.
            // Coming back with the button still held sinks it again.
            if (over != m_pressedShown) {
                m_pressedShown = over;
                m_view->updateCell(m_pressedIndex);
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton && m_pressedIndex.isValid()) {
            // The index is copied first because setPressed clears the member, and the cell still
            // has to be redrawn in its raised state.
            const QModelIndex pressed = m_pressedIndex;
            setPressed(QModelIndex());
            m_view->updateCell(pressed);
        }
        break;
    default: break;
    }
}
