#include "gdi/s3fontmetrics.h"

#include "gdi/s3font.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QWidget>

s3FontMetrics::s3FontMetrics(const QFont& font) : QFontMetrics(font)
{
    measure();
}

s3FontMetrics::s3FontMetrics(const s3Font& font) : QFontMetrics(font)
{
    measure();
    if (font.hfont()) {
        m_hdc = GetDC(nullptr);
        if (m_hdc)
            m_previousFont = SelectObject(m_hdc, font.hfont());
    }
}

s3FontMetrics::~s3FontMetrics()
{
    if (m_hdc) {
        if (m_previousFont)
            SelectObject(m_hdc, m_previousFont);
        ReleaseDC(nullptr, m_hdc);
        m_hdc = nullptr;
        m_previousFont = nullptr;
    }
}

void s3FontMetrics::measure()
{
    m_lineSpacing = QFontMetrics::lineSpacing();
    m_averageCharWidth100 = horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")) * 100 / 36;
    m_widthOfM = horizontalAdvance(QLatin1Char('M'));
}

int s3FontMetrics::charsToPixels(int chars) const
{
    if (chars < 1)
        return 0;
    if (chars <= 3)
        return chars * m_widthOfM;
    return 3 * m_widthOfM + ((chars - 3) * m_averageCharWidth100) / 100;
}

QSize s3FontMetrics::charSizeToPixels(const QSize& chars) const
{
    return QSize(charsToPixels(chars.width()), linesToPixels(chars.height()));
}

QSize s3FontMetrics::pixelSizeToCharSize(const QSize& pixels) const
{
    const int w = pixels.width();
    int chars = 0;
    if (w > 3 * m_widthOfM)
        chars = pixelsToAverageChars(w - 3 * m_widthOfM) + 3;
    else if (w > 0)
        chars = w / m_widthOfM;
    return QSize(chars, pixelsToLines(pixels.height()));
}

QSize s3FontMetrics::textSizeQt(const s3String& text, Qt::LayoutDirection direction) const
{
    if (!valid() && text.isEmpty())
        return QSize(0, 0);
    return QFontMetrics::size(direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : 0, text, 0, nullptr);
}

QSize s3FontMetrics::textSize(const s3String& text, const s3IWidget* widget) const
{
    if (widget && !widget->isNativeWindows()) {
        const QWidget* q = widget->qWidget();
        return textSizeQt(text, q ? q->layoutDirection() : Qt::LeftToRight);
    }
    return size(text);
}

QSize s3FontMetrics::size(const s3String& text) const
{
    if (!valid() && (text.isEmpty() || !m_hdc))
        return QSize(0, 0);
    const bool traced = glob::testFlags()->contains(143);
    QSize result(0, 0);
    int start = 0;
    int lineNo = 0;
    for (;;) {
        const int end = text.indexOf(QLatin1Char('\n'), start);
        QString line = text.mid(start, end < 0 ? -1 : end - start);
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QSize lineSize(0, m_lineSpacing);
        if (!line.isEmpty()) {
            const std::wstring units = line.toStdWString();
            SIZE extent{0, 0};
            lineSize = m_hdc && GetTextExtentPoint32W(m_hdc, units.c_str(), int(units.size()), &extent)
                           ? QSize(extent.cx, extent.cy)
                           : QSize(0, 0);
        } else if (end < 0 && start > 0) {
            lineSize = QSize(0, 0); // the empty piece after a final line feed
        }
        ++lineNo;
        if (traced)
            s3TestausProxy::instance()->write(s3Literal("s3FontMetrics::size(%1, '%2') = (%3, %4)")
                                                  .arg(QString::number(lineNo), line, QString::number(lineSize.width()),
                                                       QString::number(lineSize.height())));
        result.setWidth(qMax(result.width(), lineSize.width()));
        result.setHeight(result.height() + lineSize.height());
        if (end < 0)
            return result;
        start = end + 1;
    }
}

s3String s3FontMetrics::elidedText(const s3String& text, int width) const
{
    if (text.isBlank())
        return text;
    s3String copy = text;
    s3RemoveMnemonics(copy);
    const QString elided = QFontMetrics::elidedText(copy, Qt::ElideRight, width, 0);
    if (elided == copy)
        return text;
    QString ellipsis = QString(QChar(0x2026));
    if (!elided.endsWith(ellipsis)) {
        ellipsis = QStringLiteral("...");
        if (!elided.endsWith(ellipsis))
            return text;
    }
    if (elided.size() - ellipsis.size() <= 2)
        return text;
    const int cut = copy.size() - (elided.size() - ellipsis.size());
    return text.left(text.size() - cut) + ellipsis;
}
