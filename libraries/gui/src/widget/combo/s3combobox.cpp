/*
 * Builds a drop-down box on QComboBox with its own popup view, model, optional line edit and input
 * handler. Screen data comes in through setWidgetData, which replaces the items and then picks the
 * current one by its text; a user's choice goes out through slotActivated to s3ProcessSelection.
 * One event filter watches the box, its line edit and its popup, so opening, closing and the wheel
 * are decided before Qt's own handling. m_lastIndex keeps the row to return to while events are
 * off. Descriptor columns have to be switched on before items are inserted. The table variant
 * opens its list as soon as it is shown.
 */
#include "widget/combo/s3combobox.h"

#include "event/s3event.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "widget/s3servicefunctions.h"
#include "event/s3shortcut.h"
#include "widget/combo/s3comboboxlineedit.h"
#include "widget/combo/s3comboboxmodel.h"
#include "widget/combo/s3comboboxpopup.h"
#include "widget/combo/s3inputhandlercombobox.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3dbobjectdescriptor.h>
#include <core/s3imageloaderset.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

// Wraps a widget name for the trace: list1 becomes {"list1"} and stands between the method name
// and its text.
s3String quoted(const s3String& name)
{
    return s3String("{\"%1\"}").arg(name);
}

// The images of item icons, loaded once per name for all combo boxes.
s3ImageLoaderSet& iconLoaders()
{
    static s3ImageLoaderSet loaders;
    return loaders;
}

s3RefFontDescriptor* fontOrDefault(s3RefFontDescriptor* font)
{
    return font ? font : s3RefFontDescriptor::find(s3String("font_dlg"));
}

} // namespace

s3ComboBox::s3ComboBox(s3IWidget* parent, bool hasIcons) : s3Widget<s3ComboBoxKind>(parent), m_hasIcons(hasIcons) {}

s3ComboBox::s3ComboBox(s3IWidget* parent, const QRect& geometry, int maxVisibleItems, bool editable, bool hasIcons,
                       s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange)
    : s3Widget<s3ComboBoxKind>(parent), m_hasIcons(hasIcons)
{
    m_popup = new s3ComboBoxPopup(this);
    s3AsIWidget(this)->setGeometry(geometry);
    // Enter in the line edit must not add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMinimumWidth(geometry.width());
    // Zero or less leaves QComboBox's own limit in force.
    if (maxVisibleItems > 0)
        setMaxVisibleItems(maxVisibleItems);
    if (editable)
        makeEditable();
    setView(m_popup);
    m_popup->installEventFilter(this);
    if (QWidget* viewport = m_popup->viewport())
        viewport->installEventFilter(this);
    // setView places the popup in a container frame that belongs to QComboBox, so the search has
    // to follow it. The popup is a frame as well; finding it instead of the container counts as no
    // container.
    m_popupFrame = findChild<QFrame*>();
    if (m_popupFrame == m_popup)
        m_popupFrame = nullptr;
    if (m_popupFrame)
        m_popupFrame->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &s3ComboBox::slotActivated);
    new s3InputHandlerComboBox(this, nullptr, fontOrDefault(font), readOnly, readOnlyChange, &m_childInfo);
    // Follows the creation of the handler because an editable box applies its read-only state
    // through inputHandler().
    readOnlyChanged();
    // By watching itself the box sees its own keys and wheel turns in eventFilter before
    // keyPressEvent and QComboBox get them.
    installEventFilter(this);
    auto* model = new s3ComboBoxModel(this);
    model->setTextColor(s3AsIWidget(this)->textColor());
    setModel(model);
    m_popup->setModel(model);
    if (glob::testFlag(310))
        traceLine("s3ComboBox::s3ComboBox", s3String("(maxVisibleItems=%1, editable=%2, hasIcons=%3)")
                                                .arg(QString::number(maxVisibleItems), s3String::fromBool(editable), s3String::fromBool(hasIcons)));
}

s3ComboBox::~s3ComboBox()
{
    deleteChildren();
    // setChildInfo registered this box with the event model, which must not be left with a pointer
    // to a deleted widget.
    if (s3EventModel* model = m_childInfo.m_eventModel) {
        model->unregisterWidget(this, m_childInfo);
        m_childInfo.m_eventModel = nullptr;
    }
}

void s3ComboBox::traceLine(const char* method, const s3String& text) const
{
    s3TestausProxy::instance()->write(s3String(method) + quoted(m_childInfo.name()) + text);
}

void s3ComboBox::makeEditable()
{
    setEditable(true);
    m_lineEdit = new s3ComboBoxLineEdit(this);
    setLineEdit(m_lineEdit);
    // QComboBox makes itself the focus proxy of a new line edit. That link has to go before the
    // box names the line edit as its own proxy, or the two would point at each other in a loop.
    m_lineEdit->setFocusProxy(nullptr);
    setFocusProxy(m_lineEdit);
    // QComboBox would insert or complete on its own when editing ends.
    disconnect(m_lineEdit, &QLineEdit::editingFinished, this, nullptr);
    m_lineEdit->installEventFilter(this);
}

// With descriptor columns a cell's display text may be just one part of the item, such as its
// number, so the whole text is kept under a role of its own. Searches and itemTextAt go through
// this role to compare whole texts in both layouts.
int s3ComboBox::textRole() const
{
    return m_descriptorColumns ? Qt::UserRole + 1 : Qt::DisplayRole;
}

// Takes over a copy of the info and points it at this box, with no menu, item or column. These
// fields are set before registerWidget because the event model is given the info as it stands
// then.
void s3ComboBox::setChildInfo(const s3ChildInfo& childInfo)
{
    m_childInfo = childInfo;
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    m_childInfo.m_columnIndex = -1;
    if (s3EventModel* model = m_childInfo.m_eventModel)
        model->registerWidget(this, m_childInfo);
    setObjectName(m_childInfo.name());
}

void s3ComboBox::setItems(const QStringList& items)
{
    s3StopWatch watch;
    watch.start();
    // What the user typed into an editable box outlives a new list.
    const bool keepTyped = m_lineEdit && !m_lineEdit->isTextSetByComboBox() && !m_lineEdit->text().isEmpty();
    const QString typed = keepTyped ? m_lineEdit->text() : QString();
    clearItems();
    for (const QString& item : items)
        insertItemAt(itemCount(), item, s3String());
    // QComboBox makes the first item inserted into an empty box the current one. Going back to -1
    // leaves the choice to the caller, but it also empties the line edit, so typed text is put
    // back after this and not before.
    setCurrentItem(-1);
    if (keepTyped)
        m_lineEdit->setTextIfChanged(typed);
    if (glob::testFlag(310))
        traceLine("s3ComboBox::setItems", s3String("() n = %1, t = %2 µs").arg(QString::number(items.size()), QString::number(watch.elapsed())));
}

s3String s3ComboBox::itemTextAt(int index) const
{
    return QComboBox::itemData(index, textRole()).toString();
}

s3String s3ComboBox::itemValueAt(int index) const
{
    return QComboBox::itemData(index, Qt::UserRole).toString();
}

// Inserts one item and, where the box has them, its icon and descriptor columns. With icons the
// text may hold several lines: "Open\nfolder\nmore" shows "Open" and loads the icon "folder",
// while anything after the second line break plays no part in either.
void s3ComboBox::insertItemAt(int index, const s3String& text, const s3String& value)
{
    s3String display = text;
    s3String iconName;
    if (m_hasIcons) {
        const int lineEnd = text.indexOf(QLatin1Char('\n'));
        if (lineEnd >= 0) {
            display = text.left(lineEnd);
            const int second = text.indexOf(QLatin1Char('\n'), lineEnd + 1);
            // With no second line break the length is -1, which takes the rest of the text as the
            // icon name.
            iconName = text.mid(lineEnd + 1, second < 0 ? -1 : second - lineEnd - 1);
        }
    }
    QComboBox::insertItem(index, display, QVariant(QString(value)));
    // QComboBox moves an index outside the list to the nearest end, and the later steps need the
    // row really used. Index 9 in a box of three items gives row 3, as the count is four by now.
    const int row = std::clamp(index, 0, QComboBox::count() - 1);
    if (!iconName.isEmpty()) {
        const s3Pixmap pixmap = iconLoaders().pixmap(iconName, true);
        if (!pixmap.isNull()) {
            QIcon icon(pixmap);
            // A disabled box shows its icons unchanged.
            icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
            setItemIcon(row, icon);
        }
    }
    QAbstractItemModel* m = model();
    if (m_descriptorColumns && m && m_popup) {
        // An editable box keeps column 0 as its model column, so it has no use for the full text
        // in column 3.
        if (!isEditable())
            m->setData(m->index(row, 3), QString(display), Qt::DisplayRole);
        const s3DbObjectDescriptor descriptor(text, s3String());
        if (descriptor.hasNumber()) {
            m->setData(m->index(row, 0), QString(descriptor.number()), Qt::DisplayRole);
            m->setData(m->index(row, 1), QString(descriptor.word()), Qt::DisplayRole);
            m->setData(m->index(row, 2), QString(descriptor.rest()), Qt::DisplayRole);
        } else {
            // Text without a number is not split up; its first cell spans the whole row.
            m_popup->setFirstColumnSpanned(row, QModelIndex(), true);
        }
        // The text role is read where QComboBox reads: in the shown column.
        m->setData(m->index(row, 0), QString(display), Qt::UserRole + 1);
        if (modelColumn() != 0)
            m->setData(m->index(row, modelColumn()), QString(display), Qt::UserRole + 1);
    }
}

void s3ComboBox::setCurrentItem(int index)
{
    QComboBox::setCurrentIndex(index);
    // Reads the index back, as QComboBox turns one outside the list into no current item.
    // slotActivated returns to this row while events are off.
    m_lastIndex = currentItem();
}

// Makes the item with this text current, taking an exact match before the first item that merely
// starts with it. With "100" and "10" in the list, "10" finds the second item, although "100"
// comes first and starts the same way; "1" finds "100". A text that matches nothing leaves no
// current item and is shown in the line edit, if there is one.
void s3ComboBox::selectItemText(const s3String& text)
{
    int index = findData(QString(text), textRole(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !text.isEmpty())
        index = findData(QString(text), textRole(), Qt::MatchStartsWith | Qt::MatchCaseSensitive);
    // No current item empties QComboBox's line edit; an empty text leaves it alone.
    const QString shown = index < 0 && text.isEmpty() && m_lineEdit ? m_lineEdit->text() : QString();
    setCurrentItem(index);
    if (index < 0 && !text.isEmpty())
        QComboBox::setEditText(text);
    else if (!shown.isEmpty())
        m_lineEdit->setTextIfChanged(shown);
}

bool s3ComboBox::isPopupVisible() const
{
    return m_popup && m_popup->isVisible();
}

int s3ComboBox::currentItem() const
{
    return QComboBox::currentIndex();
}

void s3ComboBox::removeItemAt(int index)
{
    QComboBox::removeItem(index);
}

void s3ComboBox::clearItems()
{
    QComboBox::clear();
}

int s3ComboBox::itemCount() const
{
    return QComboBox::count();
}

// Puts an object at the top of the list and makes it current. An empty first item keeps its place,
// so the object then goes to row 1.
void s3ComboBox::insertDbObjectDescriptorItem(const s3DbObjectDescriptor& descriptor)
{
    if (glob::testFlag(310))
        traceLine("s3ComboBox::insertDbObjectDescriptorItem", s3String("(\"%1\")").arg(descriptor.joined()));
    int position = 0;
    if (itemCount() > 0 && itemTextAt(0).isEmpty()) {
        position = 1;
        // Goes from the end so that a removal does not shift rows still to be checked, and stops
        // at row 2 because row 1 is compared below. With the rows empty, A, B and the object B,
        // row 2 is removed and B is inserted at row 1, giving empty, B, A.
        for (int i = itemCount() - 1; i >= 2; --i)
            if (s3DbObjectDescriptor(itemTextAt(i), itemValueAt(i)) == descriptor)
                removeItemAt(i);
    }
    // The object at the top already (each update of a screen names its object
    // again) stays as it is: no copy of it above itself, no list laid out anew.
    if (position >= itemCount() || s3DbObjectDescriptor(itemTextAt(position), itemValueAt(position)) != descriptor)
        insertItemAt(position, descriptor.text(), descriptor.descriptor());
    setCurrentItem(position);
}

// Switches the list to four columns: number, word, rest and the full text. It has to run before
// items are inserted, since insertItemAt fills the columns and the text role only while the flag
// is on; rows from before would read as empty texts.
void s3ComboBox::setDescriptorColumns()
{
    m_descriptorColumns = true;
    if (!m_popup || !model())
        return;
    if (isEditable()) {
        m_popup->ensureColumnCount(4);
        return;
    }
    if (m_popup->ensureColumnCount(4) > 0) {
        QHeaderView* header = m_popup->header();
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        header->setSectionResizeMode(3, QHeaderView::Fixed);
        // Column 3 has no width in the list but is the model column, so the closed box and
        // currentText use the full text while the open list shows the three parts.
        header->resizeSection(3, 0);
        header->setStretchLastSection(false);
        setModelColumn(3);
    }
}

// F4 and Down open the list without modifiers, Alt+Down and Alt+Up with Alt alone. A key with
// Shift or Ctrl does not match.
bool s3ComboBox::isShowPopupShortcut(const s3KeyCombination& key)
{
    const int k = key.key();
    const bool plain = (key.modifiers() & s3KeyCombination::ModifierMask) == 0;
    const bool alt = (key.modifiers() & s3KeyCombination::ModifierMask) == s3KeyCombination::AltBit;
    const bool result = (plain && (k == Qt::Key_F4 || k == Qt::Key_Down)) || (alt && (k == Qt::Key_Down || k == Qt::Key_Up));
    if (glob::testFlag(310) || glob::testFlag(148))
        s3TestausProxy::instance()->write(s3String("s3ComboBox::isShowPopupShortcut") +
                                          s3String("(%1) = %2").arg(key.toText(true), s3String::fromBool(result)));
    return result;
}

// Differs from the opening keys in that plain Down is missing, because it has to move through the
// open list, and in that Pause closes.
bool s3ComboBox::isHidePopupShortcut(const s3KeyCombination& key)
{
    const int k = key.key();
    const bool plain = (key.modifiers() & s3KeyCombination::ModifierMask) == 0;
    const bool alt = (key.modifiers() & s3KeyCombination::ModifierMask) == s3KeyCombination::AltBit;
    const bool result = (plain && (k == Qt::Key_F4 || k == Qt::Key_Pause)) || (alt && (k == Qt::Key_Down || k == Qt::Key_Up));
    if (glob::testFlag(310) || glob::testFlag(148))
        s3TestausProxy::instance()->write(s3String("s3ComboBox::isHidePopupShortcut") +
                                          s3String("(%1) = %2").arg(key.toText(true), s3String::fromBool(result)));
    return result;
}

// Returns true when the key is used up. Closing is tested before eventsOn(), so an open list can
// still be closed while events are off; any other key is swallowed in that state.
bool s3ComboBox::handlePopupKey(const s3KeyCombination& key)
{
    const bool visible = isPopupVisible();
    if (visible && isHidePopupShortcut(key)) {
        hidePopup();
        return true;
    }
    if (!eventsOn())
        return true;
    if (!visible && isShowPopupShortcut(key)) {
        showPopup();
        return true;
    }
    return false;
}

bool s3ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const s3KeyCombination key = s3KeyCombination::fromKeyEvent(keyEvent);
        if (keyEvent->key() == Qt::Key_Escape && (key.modifiers() & s3KeyCombination::ModifierMask) == 0) {
            // Escape comes as a key press, for the open list or the window.
            event->accept();
            return false;
        }
        const bool visible = isPopupVisible();
        // Accepting the override makes Qt deliver the key as a key press instead of running a
        // shortcut bound to it. The list itself is opened or closed by that key press, in
        // handlePopupKey.
        if ((!visible && isShowPopupShortcut(key)) || (visible && isHidePopupShortcut(key))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (handlePopupKey(s3KeyCombination::fromKeyEvent(static_cast<QKeyEvent*>(event))))
            return true;
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool visible = isPopupVisible();
        const bool focused = hasFocus() || (m_lineEdit && m_lineEdit->hasFocus());
        // An unfocused box ignores the wheel: scrolling a form must not change values.
        if (!focused && !visible) {
            event->accept();
            return true;
        }
        // Turning the wheel down on a closed, focused box opens the list; turning it up goes on to
        // QComboBox.
        if (focused && !visible && wheel->angleDelta().y() < 0) {
            showPopup();
            event->accept();
            return true;
        }
        // While the list is open, a turn over the box itself arrives at the container frame. It is
        // sent on to the list as a new event placed at the centre of the viewport, as the real
        // position lies outside it. This filter sees the new event too, but with the viewport as
        // the watched object, so it is not forwarded again.
        if (watched == m_popupFrame && visible && m_popup && m_popup->viewport() && QComboBox::rect().contains(mapFromGlobal(wheel->globalPosition().toPoint()))) {
            QWidget* viewport = m_popup->viewport();
            const QPointF centre = QRectF(viewport->rect()).center();
            QWheelEvent forwarded(centre, viewport->mapToGlobal(centre.toPoint()), QPoint(), wheel->angleDelta(), wheel->buttons(),
                                  wheel->modifiers(), Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &forwarded);
            event->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void s3ComboBox::keyPressEvent(QKeyEvent* event)
{
    if (static_cast<s3IWidget*>(this)->isReadOnly()) {
        // The ignored event can go on to the parent. Modifier and lock keys on their own change
        // nothing, so they are not reported as an attempt to edit.
        event->ignore();
        switch (event->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            break;
        default:
            s3ProcessReadOnlyEdited(this, false);
        }
        return;
    }
    // Alt with a character is a letter of the window, never a search in the list.
    if ((event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier && !event->text().isEmpty()) {
        // The test wants Alt without Ctrl, so characters typed with AltGr, which Windows reports
        // as Ctrl+Alt, still reach the search.
        event->ignore();
        return;
    }
    int key = event->key();
    if (event->modifiers() == Qt::NoModifier) {
        // Space must not open the list (it still searches), the side arrows step.
        if (key == Qt::Key_Space)
            key = Qt::Key_unknown;
        else if (key == Qt::Key_Left)
            key = Qt::Key_Up;
        else if (key == Qt::Key_Right)
            key = Qt::Key_Down;
    }
    if (key != event->key()) {
        // The substitute keeps the original text, which is how Space still searches under an
        // unknown key. Its accepted state is copied back, since Qt looks at the original event to
        // decide whether the parent gets the key.
        QKeyEvent substitute(QEvent::KeyPress, key, Qt::NoModifier, event->text());
        QComboBox::keyPressEvent(&substitute);
        event->setAccepted(substitute.isAccepted());
        return;
    }
    QComboBox::keyPressEvent(event);
}

void s3ComboBox::showPopup()
{
    if (static_cast<s3IWidget*>(this)->isReadOnly() || !m_popup)
        return;
    m_popup->adjustWidth();
    QComboBox::showPopup();
    m_popup->header()->setOffset(0);
    // Selects the whole row, so that the mark covers the number, word and rest and not just the
    // current cell.
    if (m_descriptorColumns && m_popup->selectionModel())
        m_popup->selectionModel()->select(m_popup->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Reports a choice made by the user, or takes it back while events are off: with row 2 accepted
// last, a click on row 5 ends at row 2 again and nothing is sent.
void s3ComboBox::slotActivated(int index)
{
    if (glob::testFlag(310))
        traceLine("s3ComboBox::slotActivated", s3String("(%1)").arg(QString::number(index)));
    if (eventsOn()) {
        m_lastIndex = index;
        emit itemSelectionChanged();
        s3ProcessSelection(this);
    } else {
        setCurrentItem(m_lastIndex);
    }
}

s3String s3ComboBox::text() const
{
    return QComboBox::currentText();
}

s3String s3ComboBox::valueTextForScreenSearch() const
{
    const s3String value = text();
    if (glob::testFlag(310))
        traceLine("s3ComboBox::valueTextForScreenSearch", s3String("() = \"%1\"").arg(value));
    return value;
}

bool s3ComboBox::acceptsTabFocus() const
{
    // The line edit is the focus proxy and takes the focus in place of the box.
    if (m_lineEdit)
        return false;
    return s3Widget<s3ComboBoxKind>::acceptsTabFocus();
}

bool s3ComboBox::isEditOperationEnabled(int op)
{
    // Operation 2 puts the text on the clipboard, see performEditOperation.
    return op == 2;
}

void s3ComboBox::performEditOperation(int op)
{
    if (op == 2)
        s3SetClipboardText(text());
}

void s3ComboBox::setWidgetData(const s3WidgetDataItem& data)
{
    // The list is closed before its items change under it.
    if (isPopupVisible())
        hidePopup();
    static_cast<s3IWidget*>(this)->setToolTip(data.tipText());
    // No column values means that the items stay as they are and just the current one is chosen
    // anew. The choice comes after setItems, which leaves no item current.
    if (!data.columnValues().isEmpty())
        setItems(data.columnValues());
    s3StopWatch watch;
    watch.start();
    const s3String value = data.singleLineValue();
    selectItemText(value);
    if (glob::testFlag(310))
        traceLine("s3ComboBox::setWidgetData", s3String("() setCurrentIndex(\"%1\"), t = %2 µs").arg(value, QString::number(watch.elapsed())));
}

void s3ComboBox::readOnlyChanged()
{
    if (m_lineEdit && inputHandler())
        inputHandler()->applyReadOnly();
    else
        QComboBox::update();
}

s3TableComboBox::s3TableComboBox(QWidget* parent, bool hasIcons) : s3ComboBox(nullptr, QRect(), 30, false, hasIcons, nullptr, false, false)
{
    QWidget::setParent(parent);
    if (view())
        view()->setTextElideMode(Qt::ElideNone);
    // Queued, so the list opens after the show event has been dealt with and not in the middle of
    // it.
    connect(this, &s3TableComboBox::aboutToShow, this, &s3TableComboBox::showPopup, Qt::QueuedConnection);
}

void s3TableComboBox::showPopup()
{
    // A key press that comes before the queued call keeps the list closed, so typing is not
    // interrupted by it.
    if (!m_keyPressed)
        s3ComboBox::showPopup();
}

void s3TableComboBox::hidePopup()
{
    // Read before the list is hidden, because hidePopup may also be called with no list open, and
    // closed() must not be sent then.
    const bool wasVisible = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasVisible)
        emit closed();
}

void s3TableComboBox::keyPressEvent(QKeyEvent* event)
{
    s3ComboBox::keyPressEvent(event);
    // Reports the first key once. Keys that eventFilter uses up, such as F4 on a closed list, do
    // not get here and leave the flag alone.
    if (!m_keyPressed) {
        m_keyPressed = true;
        emit keyPressed();
    }
}

void s3TableComboBox::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    emit aboutToShow();
}
