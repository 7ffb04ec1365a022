/*
 * Turns mouse actions on a table's column headings and row labels into new widths, drags and
 * clicks. A press on a grip starts a resize; elsewhere it stores the section and position. Moves
 * then shift the resize rule or start a drag, and the release sets the width or reports a click to
 * the table. The base class holds this shared state and the geometry for both reading directions.
 * The row labels also handle the corner button's events through an event filter.
 */
#include "widget/table/s3tableheaderview.h"

#include "widget/table/s3table.h"
#include "widget/table/s3tableheaderviewproxystyle.h"
#include "widget/table/s3tableview.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

constexpr int kResizeRuleWidth = 1;

} // namespace

s3TableColumnResizeRule::s3TableColumnResizeRule(const QColor& colour, QWidget* parent)
    : QRubberBand(QRubberBand::Line, parent)
{
    QPalette p = palette();
    // The rule is painted with XOR, where black would leave the pixels as they are and the rule
    // unseen, so light grey stands in for it and for an invalid colour.
    p.setBrush(QPalette::Window, QBrush(colour == Qt::black || !colour.isValid() ? QColor(Qt::lightGray) : colour));
    setPalette(p);
}

void s3TableColumnResizeRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

s3TableHeaderView::s3TableHeaderView(Qt::Orientation orientation, s3TableView* view)
    : QHeaderView(orientation, view), m_table(view ? view->table() : nullptr)
{
    // Without tracking, Qt sends no moves while no button is down, and the split cursor over a
    // grip would not appear.
    setMouseTracking(true);
    // Qt's own resizing and clicking are switched off because the mouse handlers below do both
    // themselves, and they still pass events on to the base class.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
    // The style goes with the header (a widget guards its style pointer).
    m_style = new s3TableHeaderViewProxyStyle();
    m_style->setParent(this);
    setStyle(m_style);
}

s3TableHeaderView::~s3TableHeaderView() = default;

int s3TableHeaderView::gripMargin() const
{
    // Read from the style on first use; a negative value means not read yet. At least 1 keeps a
    // grip of one pixel where the style gives 0.
    if (m_gripMargin < 0)
        m_gripMargin = qMax(1, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
    return m_gripMargin;
}

int s3TableHeaderView::columnGridLineAt(int position) const
{
    // A section answers for the line at its own end, not for the one at its start. From 100 with
    // size 80 and margin 4, positions 176 to 179 hit, and 180 already belongs to the next section.
    // Right to left the line lies on the other side, so 100 to 103 hit.
    const int s = logicalIndexAt(position);
    if (s < 0)
        return -1;
    const int p = sectionViewportPosition(s);
    const int m = gripMargin();
    if (isHorizontalRightToLeft())
        return position < p + m ? s : -1;
    return position > p + sectionSize(s) - 1 - m ? s : -1;
}

s3Range s3TableHeaderView::resizeRange(int section) const
{
    // The first value is the edge that stays, the second the edge being dragged: a section from
    // 100 with size 80 gives (100, 179), right to left (179, 100). Row labels span the whole
    // header and need no section.
    s3Range range(-1, -1);
    if (!isHorizontal())
        range = s3Range(rect().left(), rect().right());
    else if (section >= 0) {
        const int p = sectionViewportPosition(section);
        range = s3Range(p, p + sectionSize(section) - 1);
    }
    if (isHorizontalRightToLeft())
        range.swap();
    return range;
}

void s3TableHeaderView::setResizeActive(bool active)
{
    // Lets callers switch the state off without asking first; nothing is hidden or reset twice.
    if (active == m_resizeActive)
        return;
    m_resizeActive = active;
    if (active) {
        const s3Range range = resizeRange(m_resizedColumnIndex);
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        // A press may hit the grip some pixels beside the edge. Moving the pointer onto the edge
        // makes a press and release without a move keep the old width.
        if (cursor.x() != range.second())
            QCursor::setPos(mapToGlobal(QPoint(range.second(), cursor.y())));
        setColumnResizeRule(QPoint(range.second(), cursor.y()));
    } else {
        if (m_resizeRule)
            m_resizeRule->hide();
        // Forgets the column, so whoever ends a resize must read the index and work out the width
        // before calling this.
        m_resizedColumnIndex = -1;
    }
}

void s3TableHeaderView::setColumnResizeRule(const QPoint& mousePosition)
{
    QWidget* parent = parentWidget();
    // Created on the first resize and then reused. It belongs to the header's parent, because it
    // has to reach beyond the header across the rows.
    if (!m_resizeRule && m_table)
        m_resizeRule = new s3TableColumnResizeRule(m_table->colourSet().text, parent);
    if (!m_resizeRule)
        return;
    // The smallest width is measured from the fixed edge and includes both end pixels: edge 100
    // and width 20 put the limit at 119, right to left edge 179 puts it at 160.
    const int first = resizeRange(m_resizedColumnIndex).first();
    const int w = minimumResizeWidth();
    const bool rtl = isHorizontalRightToLeft();
    const int minimumPosition = rtl ? first - (w - 1) : first + w - 1;
    const bool insideMinimum = rtl ? mousePosition.x() > minimumPosition : mousePosition.x() < minimumPosition;
    if (glob::testFlag(160))
        s3TestausProxy::instance()->write(s3String("s3TableHeaderView::setColumnResizeRule") + s3String("()") +
                                          s3String("\n  ") + s3FormatKeyValue("m_resizedColumnIndex", m_resizedColumnIndex) +
                                          s3String("\n  ") + s3FormatKeyValue("minimumWidthPosition", minimumPosition) +
                                          s3String("\n  ") + s3FormatKeyValue("mousePosition.x()", mousePosition.x()) +
                                          s3String("\n  ") + s3FormatKeyValue("setMinimumWidthPosition", insideMinimum));
    int x = mousePosition.x();
    if (insideMinimum) {
        // The pointer cannot be dragged below the minimum width.
        QCursor::setPos(mapToGlobal(QPoint(minimumPosition, mousePosition.y())));
        x = minimumPosition;
    }
    // The rule's geometry is in the parent's coordinates, so x is mapped there; y starts at 0 to
    // cover the full height.
    const QPoint inParent = parent ? mapTo(parent, QPoint(x, 0)) : QPoint(x, 0);
    m_resizeRule->setGeometry(inParent.x(), 0, kResizeRuleWidth, parent ? parent->contentsRect().height() : 0);
    if (m_resizeRule->isHidden())
        m_resizeRule->show();
}

int s3TableHeaderView::columnWidthFromResizePosition(const QPoint& pos) const
{
    const int first = resizeRange(m_resizedColumnIndex).first();
    // Both end pixels count: pointer 179 and fixed edge 100 give 80. qAbs lets the same formula
    // serve right to left, and the minimum holds even if the pointer got past the limit.
    return qMax(qAbs(pos.x() - first) + 1, minimumResizeWidth());
}

void s3TableHeaderView::clickSection(int section, Qt::KeyboardModifiers modifiers)
{
    // Stops -1, which arrives when both press and release hit no section.
    if (!m_table || section < 0)
        return;
    const s3TableCell cell = isHorizontal() ? s3TableCell(m_table, s3TableCell::HeadingRow, section)
                                            : s3TableCell(m_table, section, s3TableCell::LabelColumn);
    m_table->headerCellClicked(cell, modifiers);
}

bool s3TableHeaderView::startDragIfNeeded(QMouseEvent* event)
{
    // Compares with -1 and not with all negative values, because -4, the pressed corner, may start
    // a drag too. The pointer must travel further than the drag distance: with 10, a path of 10 is
    // still a click.
    if (m_pressedSection == -1 || event->buttons() != Qt::LeftButton ||
        (event->pos() - m_pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return false;
    const int section = m_pressedSection;
    // Cleared before the drag starts, so a later move starts no second drag and the release is not
    // taken for a click.
    m_pressedSection = -1;
    startSectionDrag(section);
    return true;
}

void s3TableHeaderView::paintEvent(QPaintEvent* event)
{
    if (count() > 0) {
        QHeaderView::paintEvent(event);
        return;
    }
    // An empty table still shows its headings' colours.
    QPainter painter(viewport());
    QStyleOptionHeader option;
    option.initFrom(this);
    option.rect = viewport()->rect();
    // initFrom knows nothing of the header's orientation, so the style has to be told.
    if (isHorizontal())
        option.state |= QStyle::State_Horizontal;
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, this);
}

// --- Column headings ---

s3TableHorizontalHeaderView::s3TableHorizontalHeaderView(s3TableView* view) : s3TableHeaderView(Qt::Horizontal, view)
{
    // The same limit that holds the pointer during a resize, so both agree on the narrowest
    // column.
    setMinimumSectionSize(minimumResizeWidth());
}

bool s3TableHorizontalHeaderView::beginResizeAt(const QPoint& point)
{
    const int section = columnGridLineAt(point.x());
    if (section < 0)
        return false;
    // Must be set before the resize is switched on, which places the pointer and the rule by this
    // index.
    m_resizedColumnIndex = section;
    setResizeActive(true);
    return true;
}

bool s3TableHorizontalHeaderView::endResizeColumn(const QPoint& point)
{
    if (!m_resizeActive)
        return false;
    // Index and width are taken first, because switching the resize off resets the index both
    // depend on.
    const int column = m_resizedColumnIndex;
    const int width = columnWidthFromResizePosition(point);
    setResizeActive(false);
    if (glob::testFlag(160))
        s3TestausProxy::instance()->write(s3String("s3TableHorizontalHeaderView::endResizeColumn") + s3String("()") +
                                          s3String("\n  ") + s3FormatKeyValue("logicalColumnIndex", column) +
                                          s3String("\n  ") + s3FormatKeyValue("mousePosition.x()", point.x()) +
                                          s3String("\n  ") + s3FormatKeyValue("newWidth", width));
    // The column changes once, at the end; while the mouse moves only the rule follows.
    if (m_table)
        m_table->setColumnWidth(column, width);
    return true;
}

void s3TableHorizontalHeaderView::sortColumns(int& col1, bool& asc1, int& col2, bool& asc2, int& col3, bool& asc3) const
{
    // Without a table the caller still gets defined values: no column and ascending order.
    col1 = col2 = col3 = -1;
    asc1 = asc2 = asc3 = true;
    if (m_table)
        m_table->sortKeys(col1, asc1, col2, asc2, col3, asc3);
}

void s3TableHorizontalHeaderView::mousePressEvent(QMouseEvent* event)
{
    // Drops what an earlier press may have left behind, such as one whose release did not arrive.
    m_pressedSection = -1;
    setResizeActive(false);
    // The section is stored only when no resize begins, so a press on a grid line can become
    // neither a drag nor a click.
    if (event->buttons() == Qt::LeftButton && !beginResizeAt(event->pos())) {
        m_pressedSection = logicalIndexAt(event->pos());
        m_pressPosition = event->pos();
    }
    QHeaderView::mousePressEvent(event);
}

void s3TableHorizontalHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        if (columnGridLineAt(event->pos().x()) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if (event->buttons() == Qt::LeftButton) {
        if (m_resizeActive) {
            setColumnResizeRule(event->pos());
            return;
        }
        if (startDragIfNeeded(event))
            return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void s3TableHorizontalHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // endResizeColumn has to come first: it runs for each release, and when it ends a resize the
    // rest is skipped. Otherwise a click needs the left button, no other button held, and the same
    // section as the press.
    if (!endResizeColumn(event->pos()) && event->button() == Qt::LeftButton && event->buttons() == Qt::NoButton &&
        logicalIndexAt(event->pos()) == m_pressedSection)
        clickSection(m_pressedSection, event->modifiers());
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}

void s3TableHorizontalHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here instead of to mousePressEvent. The pressed
    // section stays -1 from the first release, so the second release counts as no further click.
    setResizeActive(false);
    const int section = columnGridLineAt(event->pos().x());
    if (section >= 0) {
        emit columnGridLineDoubleClicked(section, event->modifiers());
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void s3TableHorizontalHeaderView::startSectionDrag(int section)
{
    if (!m_table)
        return;
    // s3Table::moveMarkedColumn moves the first marked column it finds, so older marks must go
    // before the dragged column gets its own.
    m_table->unmarkAllColumns();
    m_table->setColumnMarked(section, true);
    m_table->dragColumn(section);
}

// --- Row labels ---

s3TableVerticalHeaderView::s3TableVerticalHeaderView(s3TableView* view) : s3TableHeaderView(Qt::Vertical, view)
{
    setMinimumSectionSize(0);
    if (!view)
        return;
    m_cornerButton = view->cornerButton();
    // A plain copy beside the guarded pointer, used by eventFilter just for comparing addresses.
    m_cornerObject = m_cornerButton.data();
    if (m_cornerButton) {
        m_cornerButton->installEventFilter(this);
        m_cornerButton->setStyle(style());
        m_cornerButton->setCheckable(true);
        // The filter needs moves without a pressed button as well, to take back the cursor.
        m_cornerButton->setMouseTracking(true);
        connect(this, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
            // The corner is repainted when the table becomes empty or stops being so: 0 to 5 rows
            // repaints it, 5 to 6 does not.
            if ((oldCount == 0 || newCount == 0) && m_cornerButton)
                m_cornerButton->update();
        });
    }
}

void s3TableVerticalHeaderView::setHeaderWidth(int width)
{
    // Makes minimum and maximum width equal, which is how sizeHint recognises a fixed label
    // column. The signal then has the view lay out its parts again.
    setFixedWidth(width);
    emit geometriesChanged();
}

QSize s3TableVerticalHeaderView::sizeHint() const
{
    // The view asks for this after every change of the row count, and Qt
    // measures the labels of up to 200 rows for it; a label column of fixed
    // width needs only its width and the height of one row.
    if (minimumWidth() != maximumWidth() || count() == 0)
        return s3TableHeaderView::sizeHint();
    // Remains the height when all rows are hidden; otherwise the first visible row replaces it.
    int height = defaultSectionSize();
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i)) {
            height = sectionSizeFromContents(i).height();
            break;
        }
    return QSize(minimumWidth(), height);
}

bool s3TableVerticalHeaderView::isOnResizeGrip(const QPoint& point) const
{
    // With a right edge of 99 and margin 4, x from 96 to 99 is on the grip; right to left it is
    // below 4.
    const int m = gripMargin();
    return isRightToLeft() ? point.x() < m : point.x() > rect().right() - m;
}

bool s3TableVerticalHeaderView::endResize(const QPoint& point)
{
    if (!m_resizeActive)
        return false;
    const int width = columnWidthFromResizePosition(point);
    setResizeActive(false);
    if (glob::testFlag(160))
        s3TestausProxy::instance()->write(s3String("s3TableVerticalHeaderView::endResize") + s3String("()") +
                                          s3String("\n  ") + s3FormatKeyValue("mousePosition.x()", point.x()) +
                                          s3String("\n  ") + s3FormatKeyValue("newWidth", width));
    setHeaderWidth(width);
    // setHeaderWidth does not emit this, so a receiver may call it without coming back here.
    emit widthChanged(width);
    return true;
}

QPoint s3TableVerticalHeaderView::fromCorner(const QPoint& pos) const
{
    // The corner button reports positions in its own coordinates, while the resize calculations
    // use the header's.
    return m_cornerButton ? mapFromGlobal(m_cornerButton->mapToGlobal(pos)) : pos;
}

bool s3TableVerticalHeaderView::press(QMouseEvent* event, bool corner)
{
    m_pressedSection = -1;
    setResizeActive(false);
    if (event->buttons() != Qt::LeftButton)
        return false;
    const QPoint pos = corner ? fromCorner(event->pos()) : event->pos();
    if (!corner && isOnResizeGrip(pos)) {
        // No section is stored, as the whole label column is resized and not one row.
        setResizeActive(true);
        return true;
    }
    // -4 stands for the corner and stays distinct from -1, which means nothing is pressed.
    m_pressedSection = corner ? -4 : logicalIndexAt(event->pos());
    // Kept in the coordinates of the widget that was pressed, since the drag distance is measured
    // against later positions from the same widget.
    m_pressPosition = event->pos();
    return true;
}

bool s3TableVerticalHeaderView::move(QMouseEvent* event, bool corner)
{
    if (event->buttons() == Qt::NoButton) {
        // The cursor belongs to the widget under the pointer, and the corner has no grip, so there
        // it is just taken back.
        QWidget* target = corner ? static_cast<QWidget*>(m_cornerButton) : viewport();
        if (!corner && isOnResizeGrip(event->pos()))
            target->setCursor(Qt::SplitHCursor);
        else
            target->unsetCursor();
        return true;
    }
    if (event->buttons() != Qt::LeftButton)
        return false;
    if (m_resizeActive) {
        setColumnResizeRule(corner ? fromCorner(event->pos()) : event->pos());
        return true;
    }
    // Pressing a label and moving marks that row before it is dragged.
    if (!corner && m_pressedSection >= 0 && m_table && !m_table->isRowMarked(m_pressedSection))
        clickSection(m_pressedSection, event->modifiers());
    return startDragIfNeeded(event);
}

bool s3TableVerticalHeaderView::release(QMouseEvent* event, bool corner)
{
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::NoButton)
        return false;
    // A resize is ended before anything else, so its release neither toggles the corner nor clicks
    // a label.
    if (endResize(corner ? fromCorner(event->pos()) : event->pos()))
        return true;
    if (corner) {
        // A drag from the corner has set this back to -1, so its release does not toggle the
        // button.
        if (m_pressedSection != -4)
            return false;
        // The filter has kept press and release from the button, which therefore cannot toggle by
        // itself.
        if (m_table && m_table->isLabelRowMarking() && m_cornerButton)
            m_cornerButton->toggle();
        m_pressedSection = -1;
        return true;
    }
    if (logicalIndexAt(event->pos()) != m_pressedSection)
        return false;
    clickSection(m_pressedSection, event->modifiers());
    return true;
}

void s3TableVerticalHeaderView::mousePressEvent(QMouseEvent* event)
{
    press(event, false);
    // The base class gets each press and release whatever was done here, but a move only when
    // move() leaves it unhandled.
    QHeaderView::mousePressEvent(event);
}

void s3TableVerticalHeaderView::mouseMoveEvent(QMouseEvent* event)
{
    if (!move(event, false))
        QHeaderView::mouseMoveEvent(event);
}

void s3TableVerticalHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    release(event, false);
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
}

bool s3TableVerticalHeaderView::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: while the button is destroyed it is no button any more.
    if (!m_cornerButton.isNull() && watched == static_cast<QObject*>(m_cornerObject)) {
        // True from a handler keeps the event from the button; false, as for a press of the right
        // button, lets it through.
        switch (event->type()) {
        case QEvent::MouseButtonPress: return press(static_cast<QMouseEvent*>(event), true);
        case QEvent::MouseMove: return move(static_cast<QMouseEvent*>(event), true);
        case QEvent::MouseButtonRelease: return release(static_cast<QMouseEvent*>(event), true);
        // A widget treats a double click as another press unless told otherwise, which would push
        // the button down, so it is swallowed.
        case QEvent::MouseButtonDblClick: return true;
        default: break;
        }
    }
    return QHeaderView::eventFilter(watched, event);
}

void s3TableVerticalHeaderView::startSectionDrag(int section)
{
    // Gets -4 when the drag began on the corner, and a row number otherwise.
    if (m_table)
        m_table->dragLines(section);
}
