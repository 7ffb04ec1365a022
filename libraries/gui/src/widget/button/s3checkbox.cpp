/*
 * Implements a check box on top of Qt's, with the program's own caption, colour, read-only and
 * input handling. A mouse click runs through nextCheckState, which may refuse the change, and then
 * through the clicked signal to onClicked and the input handler. Each caption or size change
 * recomputes the display text. The protected constructor and init are separate so that a derived
 * look can run init from its own constructor.
 */
#include "widget/button/s3checkbox.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3fontmetrics.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3systemqueries.h>
#include <core/s3themeconfig.h>

#include <QApplication>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOptionButton>

s3CheckBox::s3CheckBox(s3IWidget* parent) : s3Widget<s3CheckBoxKind>(parent)
{
    // The lambda calls the virtual onClicked, so an override in a derived look is reached through
    // this one connection.
    connect(this, &QAbstractButton::clicked, this, [this] { onClicked(); });
}

s3CheckBox::s3CheckBox(s3IWidget* parent, const QRect& geometry, const s3String& caption, bool readOnly,
                       bool readOnlyAendern, bool withInputHandler)
    : s3CheckBox(parent)
{
    init(geometry, caption, readOnly, readOnlyAendern, withInputHandler);
}

s3CheckBox::~s3CheckBox()
{
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3CheckBox::init(const QRect& geometry, const s3String& caption, bool readOnly, bool readOnlyAendern,
                      bool withInputHandler)
{
    setGeometry(geometry);
    setText(caption);
    const QColor label = s3ThemeColor(colorLabelText);
    if (label.isValid())
        setTextColor(label);
    // Without a handler the box still works; onClicked and click both test for one.
    if (withInputHandler)
        s3MakeControlHandler(s3ControlHandler::CheckBox, this, s3ScreenFontDescriptor(), readOnly, readOnlyAendern,
                             false, &m_childInfo);
}

void s3CheckBox::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, true);
}

void s3CheckBox::setChecked(bool on)
{
    // Qt's setChecked is not virtual, so a call through a QAbstractButton pointer would bypass an
    // override in a derived look.
    QAbstractButton::setChecked(on);
}

bool s3CheckBox::isChecked() const
{
    return QAbstractButton::isChecked();
}

void s3CheckBox::onClicked()
{
    if (s3InputHandlerBase* handler = inputHandler())
        handler->clicked();
}

int s3CheckBox::indicatorWidth(bool withSpacing)
{
    const QStyle* style = QApplication::style();
    if (!style)
        return 0;
    // With an indicator of 13 pixels and a label spacing of 6, the result is 13, or 19 with
    // spacing.
    int width = style->pixelMetric(QStyle::PM_IndicatorWidth);
    if (withSpacing)
        width += style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    return width;
}

int s3CheckBox::indicatorHeight()
{
    const QStyle* style = QApplication::style();
    return style ? style->pixelMetric(QStyle::PM_IndicatorHeight) : 0;
}

void s3CheckBox::setText(const s3String& caption)
{
    s3Widget::setText(caption);
    // Alt+letter reaches a check box only through the document window.
    if (!shortcut().isEmpty())
        setShortcut(QKeySequence());
    updateDisplayText();
}

bool s3CheckBox::mnemonicEnabled() const
{
    return isVisible();
}

bool s3CheckBox::click()
{
    // Focus moves first, then the handler decides what the click does; the state is not toggled
    // here. The answer is true even without a handler.
    setFocus(Qt::OtherFocusReason);
    if (s3InputHandlerBase* handler = inputHandler())
        handler->click();
    return true;
}

void s3CheckBox::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    const bool checked = s3IsTrueText(data.value());
    // Goes through the virtual pair, so it serves derived looks too. Setting the state emits no
    // clicked signal, so loading data does not reach the handler as a click.
    if (checked != isChecked())
        setChecked(checked);
}

void s3CheckBox::readOnlyChanged()
{
    // The style shows a read-only box's indicator disabled.
    update();
}

bool s3CheckBox::tipTextFromContent(s3String& out) const
{
    out = text();
    s3RemoveMnemonics(out);
    // The text is filled in either way; the result says whether it is cut off and a tip is
    // worthwhile. The left margin keeps the indicator's room out of the measurement.
    return s3IsTextTruncated(this, out, Qt::AlignLeft | Qt::AlignVCenter, QMargins(indicatorWidth(true), 0, 0, 0));
}

void s3CheckBox::nextCheckState()
{
    // Qt calls this before it emits clicked, so a read-only box keeps its state while its handler
    // still learns of the click.
    if (!isReadOnly())
        QCheckBox::nextCheckState();
}

void s3CheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    updateDisplayText();
}

void s3CheckBox::updateDisplayText()
{
    const s3String caption = text();
    // The native control gets the whole caption, as it shortens the text itself when drawing.
    if (isNativeWindows()) {
        m_displayText = caption;
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style knows the room beside the indicator: if 81 of 100 pixels remain, a caption of 120
    // is elided to 81.
    const QRect room = QWidget::style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    m_displayText = s3FontMetrics(font()).elidedText(caption, room.width());
}
