/*
 * Adjusts what the base style draws. Many cases copy the style option, change a field or two and
 * pass the copy on to QProxyStyle; others draw the element themselves or add to the base drawing
 * afterwards. Where a case is meant for a special widget type, dynamic_cast finds it, and other
 * widgets get the base style's look. Nested drawing such as a button's text goes through proxy(),
 * so that an override in an outer style takes effect.
 */
#include "gdi/s3commonstyle.h"

#include "gdi/s3styledrawing.h"
#include "gdi/s3styledwidgets.h"
#include "gdi/s3toolbartheme.h"
#include "widget/notebook/s3notebook.h"
#include "widget/notebook/s3notebookbase.h"
#include "widget/splitter/s3splitter.h"

#include <core/s3themeconfig.h>

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

s3StyledToolBar* styledToolBar(const QWidget* widget)
{
    // The bar loads its theme on first use, hence not const.
    return widget ? dynamic_cast<s3StyledToolBar*>(const_cast<QWidget*>(widget)) : nullptr;
}

// A button of a themed bar writes its text in the theme's colour of its state:
// disabled; active under the mouse or held down while resting; else normal
// (a press under the mouse is shown normal).
void setToolButtonTextColor(QStyleOptionToolButton& option, const QWidget* button)
{
    s3StyledToolBar* bar = styledToolBar(button ? button->parentWidget() : nullptr);
    if (!bar)
        return;
    const bool hot = option.state & QStyle::State_MouseOver;
    // State_On counts as down, so a checked button has the active colour at rest and the normal
    // one under the mouse.
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const int state = !(option.state & QStyle::State_Enabled) ? s3ToolBarTheme::Disabled
                      : hot != down                           ? s3ToolBarTheme::Active
                                                              : s3ToolBarTheme::Normal;
    const QColor colour = bar->buttonMetrics().textColor(state);
    if (colour.isValid())
        option.palette.setColor(QPalette::ButtonText, colour);
}

} // namespace

s3CommonStyle::s3CommonStyle(QStyle* base) : QProxyStyle(base)
{
}

s3CommonStyle::~s3CommonStyle() = default;

void s3CommonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        if (!widget)
            return; // an item view asks without a widget while it paints its cells
        break;
    case PE_IndicatorCheckBox:
        if (const auto* caption = dynamic_cast<const s3StyledCaption*>(widget); caption && caption->styledIndicatorDisabled()) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton copy = *button;
                // State and colour group go together, since a style may read either to choose the
                // look. Only the copy changes; the widget itself stays as it is.
                copy.state &= ~State_Enabled;
                copy.palette.setCurrentColorGroup(QPalette::Disabled);
                QProxyStyle::drawPrimitive(element, &copy, painter, widget);
                return;
            }
        }
        break;
    case PE_PanelStatusBar:
        if (option) {
            // Two one-pixel lines, gray above white, take the place of the base style's panel.
            const QRect top(option->rect.left(), option->rect.top(), option->rect.width(), 2);
            s3DrawEdge(painter, top, Qt::TopEdge, Qt::gray, 1);
            s3DrawEdge(painter, top, Qt::BottomEdge, Qt::white, 1);
            return;
        }
        break;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void s3CommonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    switch (element) {
    case CE_PushButtonLabel:
        if (qstyleoption_cast<const QStyleOptionButton*>(option)) {
            drawPushButtonLabel(option, painter, widget);
            return;
        }
        break;
    case CE_TabBarTabLabel:
        // The base label comes first, otherwise it could cover the marker.
        QProxyStyle::drawControl(element, option, painter, widget);
        drawTabMandatoryMarker(option, painter, widget);
        return;
    case CE_CheckBoxLabel:
        if (const auto* caption = dynamic_cast<const s3StyledCaption*>(widget)) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton copy = *button;
                copy.text = caption->styledCaption();
                QProxyStyle::drawControl(element, &copy, painter, widget);
                return;
            }
        }
        break;
    case CE_ToolBar:
        // False means nothing was drawn, and the base style then draws the bar.
        if (drawToolBarPanel(option, painter, widget))
            return;
        break;
    case CE_ShapedFrame:
        // A group line is drawn in full here; any other frame gets its base drawing first and
        // then, for a splitter, the line on top.
        if (dynamic_cast<const s3StyledGroupLine*>(widget)) {
            drawGroupLine(option, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        drawSplitterTopLine(painter, widget);
        return;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem copy = *item;
            // Check entries are drawn in the form of exclusive ones; the action's own behaviour is
            // untouched, since only the copy changes.
            if (copy.checkType == QStyleOptionMenuItem::NonExclusive)
                copy.checkType = QStyleOptionMenuItem::Exclusive;
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_MenuBarItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem copy = *item;
            // A highlighted entry also counts as pressed for the base style.
            if (copy.state & State_Selected)
                copy.state |= State_Sunken;
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void s3CommonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Scroll bars never take a widget's own colours.
            QStyleOptionSlider copy = *slider;
            copy.palette = QPalette();
            QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
    } else if (control == CC_ToolButton) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton copy = *button;
            // Must precede the state changes below: they alter the mouse, sunken and enabled bits
            // from which the text colour is chosen.
            setToolButtonTextColor(copy, widget);
            // Away from the mouse a pressed button gains the hover bit and stays sunken; under the
            // mouse and enabled it turns from sunken to raised; disabled under the mouse it stays
            // sunken. The enabled bit is set last because the branch before it still reads the
            // real one.
            if (copy.state & State_Sunken) {
                // A pressed tool button looks raised under the mouse, and never disabled.
                if (!(copy.state & State_MouseOver))
                    copy.state |= State_MouseOver;
                else if (copy.state & State_Enabled)
                    copy.state = (copy.state & ~State_Sunken) | State_Raised;
                copy.state |= State_Enabled;
            }
            QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int s3CommonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemSpacing:
    case PM_ScrollView_ScrollBarSpacing: return 0;
    case PM_ToolBarItemMargin: return 2;
    case PM_ToolBarExtensionExtent: return qMax(12, QProxyStyle::pixelMetric(metric, option, widget));
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int s3CommonStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // 0 makes the combo box open a drop-down list and not a menu-like popup over the box.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void s3CommonStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                                 const QString& text, QPalette::ColorRole textRole) const
{
    // This hook receives no widget, so the label is found through the device the painter draws on.
    // Text painted elsewhere, or for a label without styled caption, passes unchanged.
    const auto* label = painter ? dynamic_cast<const QLabel*>(painter->device()) : nullptr;
    const auto* caption = dynamic_cast<const s3StyledCaption*>(label);
    if (!caption) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    // A label without buddy draws its markers as they are: the style decides.
    if (caption->styledMnemonics() && !label->buddy() && !(flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic)))
        flags |= proxy()->styleHint(SH_UnderlineShortcut, nullptr, label) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, caption->styledCaption(), textRole);
}

// Draws either a filled bar with the title in it or a thin line broken by the title. The caller
// has checked that widget is an s3StyledGroupLine; option must not be null. Each way out restores
// the painter, whose font and pen are changed here.
void s3CommonStyle::drawGroupLine(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    const auto* line = dynamic_cast<const s3StyledGroupLine*>(widget);
    const QRect r = option->rect;
    const QString title = line->styledTitle();
    const int average = QFontMetrics(widget->font()).averageCharWidth();
    const bool rtl = option->direction == Qt::RightToLeft;
    painter->save();
    painter->setFont(widget->font());
    if (line->styledIsBar()) {
        if (!s3FillGradient(painter, r, s3ThemeColorGradient(colorGroupBar)))
            painter->fillRect(r, s3ThemeColor(colorGroupLine));
        const int indent = average / 2;
        painter->setPen(s3ThemeColor(colorGroupBarText));
        painter->drawText(r.adjusted(indent, 0, -indent, 0),
                          int(Qt::AlignVCenter | Qt::TextSingleLine) | (rtl ? Qt::AlignRight : Qt::AlignLeft), title);
        painter->restore();
        return;
    }
    const int y = r.top() + r.height() / 2;
    const QColor lineColor = s3ThemeColor(colorGroupLine);
    if (title.isEmpty()) {
        painter->fillRect(QRect(r.left(), y, r.width(), 1), lineColor);
        painter->restore();
        return;
    }
    const QRect room = r.adjusted(average, 0, -average, 0);
    const int flags = int(Qt::AlignVCenter | Qt::TextSingleLine) | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // Measured with the same room, flags and font as the drawing below, so that the gap in the
    // line fits the title.
    const QRect textRect = painter->fontMetrics().boundingRect(room, flags, title);
    painter->setPen(s3ThemeColor(colorGroupText));
    painter->drawText(room, flags, title);
    // The line breaks from one pixel before to one pixel after the title.
    painter->fillRect(QRect(QPoint(r.left(), y), QPoint(textRect.left() - 2, y)), lineColor);
    // QRect corners are inclusive: a title from x 50 to 90 ends the left piece at 48 and starts
    // this one at 92, leaving 49 and 91 free.
    painter->fillRect(QRect(QPoint(textRect.right() + 2, y), QPoint(r.right(), y)), lineColor);
    painter->restore();
}

// Centres icon and text as one group. With a width of 100, an icon of 16 and a text of 40, the gap
// is 4 and the group 60 wide; the icon starts at 20 and the text at 40. drawControl() has checked
// the option's type, so the cast is not tested again.
void s3CommonStyle::drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const bool hasText = !button->text.isEmpty();
    int flags = Qt::AlignVCenter;
    if (hasText)
        flags |= proxy()->styleHint(SH_UnderlineShortcut, button, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    QRect textRect = button->rect;
    if (!button->icon.isNull()) {
        // Focus, not the mouse, selects the active icon.
        const QIcon::Mode mode = !(button->state & State_Enabled)   ? QIcon::Disabled
                                 : (button->state & State_HasFocus) ? QIcon::Active
                                                                    : QIcon::Normal;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button->icon.pixmap(button->iconSize, mode, state);
        // The pixmap may hold more pixels than it covers: 32 at a ratio of 2 take 16 units. Its
        // real size is used because an icon can give a smaller pixmap than iconSize asks for.
        const int iconWidth = int(std::ceil(pixmap.width() / pixmap.devicePixelRatio()));
        const int iconHeight = int(std::ceil(pixmap.height() / pixmap.devicePixelRatio()));
        const int gap = iconWidth / 4;
        int labelWidth = iconWidth;
        if (hasText)
            labelWidth += button->fontMetrics.boundingRect(button->rect, flags, button->text).width() + gap;
        QRect iconRect(button->rect.left() + (button->rect.width() - labelWidth) / 2,
                       button->rect.top() + (button->rect.height() - iconHeight) / 2, iconWidth, iconHeight);
        // For right-to-left the icon moves to the mirrored side; the text rect below is derived
        // from the moved position, so this comes first.
        iconRect = visualRect(button->direction, button->rect, iconRect);
        painter->drawPixmap(iconRect.topLeft(), pixmap);
        if (hasText) {
            if (button->direction == Qt::RightToLeft)
                textRect.setRight(iconRect.left() - gap);
            else
                textRect.setLeft(iconRect.right() + 1 + gap);
        }
    }
    if (!hasText)
        return;
    // Next to an icon the text starts at its computed edge, since the group is already centred;
    // centring it again in the remaining room would widen the gap.
    flags |= button->icon.isNull() ? Qt::AlignHCenter : Qt::AlignLeft;
    if (button->features & QStyleOptionButton::HasMenu) {
        // Keeps the text off the menu arrow at the far end. The icon's place was computed from the
        // full button width and does not shift.
        const int indicator = proxy()->pixelMetric(PM_MenuButtonIndicator, button, widget);
        if (button->direction == Qt::RightToLeft)
            textRect.setLeft(textRect.left() + indicator);
        else
            textRect.setRight(textRect.right() - indicator);
    }
    proxy()->drawItemText(painter, textRect, flags, button->palette, button->state & State_Enabled, button->text,
                          QPalette::ButtonText);
}

// A tab whose page holds a flagged widget shows the mandatory marker.
void s3CommonStyle::drawTabMandatoryMarker(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = dynamic_cast<const s3TabBar*>(widget);
    if (!bar || !option || !bar->noteBookBase())
        return;
    // The tab is identified by the middle of its rect, so option->rect must be in the tab bar's
    // coordinates.
    const int index = bar->tabAt(option->rect.center());
    const s3NoteBookPage* page = bar->noteBookBase()->pageAt(index);
    if (page && page->mandatoryIndicatorOnNoteBookPage())
        s3DrawMandatoryMarker(option->rect.adjusted(2, 2, 0, 0), painter);
}

// A splitter with top line: a gray line across its top margin.
void s3CommonStyle::drawSplitterTopLine(QPainter* painter, const QWidget* widget) const
{
    const auto* splitter = dynamic_cast<const s3Splitter*>(widget);
    if (!splitter || !splitter->hasTopLine())
        return;
    const int m = splitter->contentsMargins().top();
    // Below 3 pixels m / 3 is 0 and the line would fill the whole margin, so none is drawn. A
    // margin of 3 gives one row at y = 1, a margin of 8 gives four rows from y = 2.
    if (m < 3)
        return;
    painter->fillRect(QRect(0, m / 3, splitter->width(), m - 2 * (m / 3)), Qt::gray);
}

// The theme's bar gradient behind a themed tool bar and its border gradient
// along the bottom margin; under a gradient that leaves part of the bar
// uncovered, the base style's bar. False when the theme gives no colour.
bool s3CommonStyle::drawToolBarPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    s3StyledToolBar* bar = styledToolBar(widget);
    if (!bar || !option)
        return false;
    const s3ColorGradient gradient = bar->buttonMetrics().barGradient();
    const s3ColorGradient border = bar->buttonMetrics().borderGradient();
    const int b = bar->bottomMargin();
    const bool withBorder = b > 0 && !border.isEmpty();
    if (gradient.isEmpty() && !withBorder)
        return false;
    if (!gradient.isFull() || (withBorder && !border.isFull()))
        QProxyStyle::drawControl(CE_ToolBar, option, painter, widget);
    const QRect r = option->rect;
    if (withBorder) {
        s3FillGradient(painter, r.adjusted(0, 0, 0, -b), gradient);
        // With rows 0 to 29 and b = 3 the bar's gradient ends at row 26 and the border takes 27 to
        // 29; the 1 offsets QRect's inclusive bottom().
        s3FillGradient(painter, QRect(r.left(), r.bottom() + 1 - b, r.width(), b), border);
    } else {
        s3FillGradient(painter, r, gradient);
    }
    return true;
}
