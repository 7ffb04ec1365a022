/*
 * Shows a document window's status texts in a QStatusBar that holds one label per item, found
 * again by its id. s3AddStatusLine builds the line, adds the standard items and sets the theme's
 * colours; later calls reach a label through findItem and do nothing when the id is unknown. The
 * passing message and the items share the same space, so giving an item a text first clears the
 * message.
 */
#include "widget/statusline/s3statusline.h"

#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3assert.h>
#include <core/s3themeconfig.h>

s3StatusItemWidget::s3StatusItemWidget(int id, QWidget* parent) : QLabel(parent), m_id(id)
{
    setObjectName(QStringLiteral("s3StatusItem_%1").arg(id));
    setContentsMargins(4, 0, 4, 0);
    setMinimumHeight(16);
}

s3StatusLine::s3StatusLine(s3DocWindow* frame) : s3Widget<s3StatusBarKind>(frame)
{
    setSizeGripEnabled(false);
    setContentsMargins(0, 0, QStatusBar::sizeHint().height(), 0);
    if (s3RefFontDescriptor* dialogFont = s3RefFontDescriptor::find(s3String("font_dlg"))) {
        setFontDescriptor(dialogFont);
        if (s3RefFont* ref = dialogFont->refFont())
            QWidget::setFont(*ref->font());
    }
    if (frame)
        frame->setStatusLine(this);
}

s3StatusLine::~s3StatusLine()
{
    // The labels go while this is still a whole s3StatusLine, before the base destructors run.
    deleteChildren();
}

void s3StatusLine::addItem(const s3StatusItem& item)
{
    ASSERT(1111, !findItem(item.m_id), s3String("item.m_id = %1").arg(item.m_id));
    auto* label = new s3StatusItemWidget(item.m_id, this);
    label->setAlignment(item.alignment() | Qt::AlignVCenter);
    // A width of 12 reserves 12 characters in the line's font, which the constructor has set by
    // now; the stretching item (0) and an unset width (-1) get a minimum of one pixel.
    label->setMinimumWidth(item.m_width >= 1 ? s3FontMetrics(font()).charsToPixels(item.m_width) : 1);
    // The other items take no room until setText or setPixmap gives them content and shows them.
    if (item.m_id != 1)
        label->hide();
    addWidget(label, item.stretch());
}

s3StatusItemWidget* s3StatusLine::findItem(int id) const
{
    const QList<s3StatusItemWidget*> items = findChildren<s3StatusItemWidget*>();
    for (s3StatusItemWidget* item : items)
        if (item->id() == id)
            return item;
    return nullptr;
}

void s3StatusLine::setText(int id, const s3String& text)
{
    switch (id) {
    case 0: showMessage(text); return;
    case 8:
        m_defaultMessage = text;
        showMessage(m_defaultMessage);
        return;
    case 9: showMessage(text.isEmpty() ? m_defaultMessage : text); return;
    default: break;
    }
    // QStatusBar hides its normal items while a message stands, so the message has to go before an
    // item's text can be seen.
    clearMessage();
    s3StatusItemWidget* item = findItem(id);
    if (!item)
        return;
    // A label that is given its own content again still lays the whole
    // window out anew and repaints: an unchanged item is left alone.
    if (text.trimmed().isEmpty()) {
        // Clearing a QLabel drops its text and its pixmap alike. The emptied item is not hidden
        // again.
        if (!item->text().isEmpty() || !item->pixmap(Qt::ReturnByValue).isNull())
            item->clear();
        return;
    }
    QString oneLine = text;
    // The pair goes first: "a\r\nb" becomes "a;b", while replacing the single characters first
    // would give "a;;b".
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(";"));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(';'));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(';'));
    if (item->text() != oneLine)
        item->setText(oneLine);
    if (!item->isVisible())
        item->show();
}

void s3StatusLine::setPixmap(int id, const s3Pixmap& pixmap)
{
    if (id == 0 || id == 8 || id == 9)
        return;
    s3StatusItemWidget* item = findItem(id);
    if (!item)
        return;
    // The centring stays when the item is given a text later.
    if (item->alignment() != Qt::AlignCenter)
        item->setAlignment(Qt::AlignCenter);
    const QPixmap shown = item->pixmap(Qt::ReturnByValue);
    if (shown.isNull() || shown.cacheKey() != pixmap.cacheKey())
        item->setPixmap(pixmap);
    if (!item->isVisible())
        item->show();
}

void s3StatusLine::setColors(const QColor& text, const QColor& background)
{
    setTextColor(text);
    setBackgroundColor(background);
}

void s3StatusLine::setItemColors(int id, const QColor& text, const QColor& background)
{
    s3StatusItemWidget* item = findItem(id);
    if (!item)
        return;
    QPalette palette = item->palette();
    // An invalid colour falls back to the line's own as it is at this call; the result is copied
    // into the label's palette.
    const QColor foreground = text.isValid() ? text : textColor();
    if (foreground.isValid())
        palette.setColor(item->foregroundRole(), foreground);
    const QColor fill = background.isValid() ? background : backgroundColor();
    if (fill.isValid())
        palette.setColor(item->backgroundRole(), fill);
    item->setAutoFillBackground(fill.isValid());
    item->setPalette(palette);
}

// Item 1 has width 0 and takes the free space; item 6 is fixed at 12 characters. Both looks build
// their items from this table.
const int s3StandardStatusItems[9][2] = {{1, 0}, {10, 1}, {5, 2}, {6, 12}, {11, 1}, {7, 2}, {2, 2}, {3, 2}, {4, 2}};

s3StatusLine* s3AddStatusLine(s3DocWindow* frame)
{
    auto* line = new s3StatusLine(frame);
    for (const auto& item : s3StandardStatusItems)
        line->addItem(s3StatusItem(item[0], item[1]));
    line->setColors(s3ThemeColor(48), s3ThemeColor(47)); // text "colorStatusLineText", background "colorStatusLine"
    return line;
}
