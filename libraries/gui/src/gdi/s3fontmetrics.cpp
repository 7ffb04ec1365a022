/*
 * Measures, converts and shortens text for fonts. s3TextMeasures keeps Qt measurements in one
 * store for the whole program, and eliding uses it to recognise texts that already fit. An
 * s3FontMetrics made from an s3Font also holds a screen device context with that font's handle
 * selected, through which size() measures as GDI does. The store takes no lock, so its callers
 * must stay on one thread.
 */
#include "gdi/s3fontmetrics.h"

#include "gdi/s3font.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QSizeF>
#include <QWidget>

namespace {

// One measure: an advance (flags -1) or a size by its flags.
struct MeasureKey
{
    QFont font;
    qreal dpi;
    int flags;
    QString text;
    bool operator==(const MeasureKey& o) const
    {
        return flags == o.flags && dpi == o.dpi && text == o.text && font == o.font;
    }
};

// The resolution is left out of the hash. Keys that differ only in it fall into the same bucket
// and are told apart by the comparison, while equal keys still hash alike.
uint qHash(const MeasureKey& key, uint seed = 0)
{
    return ::qHash(key.text, seed) ^ (::qHash(key.font, seed) * 31u) ^ uint(key.flags);
}

QHash<MeasureKey, QSizeF>& measureStore()
{
    static QHash<MeasureKey, QSizeF> store;
    // The fonts kept go with the application, not after it.
    static const bool cleared = [] {
        qAddPostRoutine(s3TextMeasures::clear);
        return true;
    }();
    Q_UNUSED(cleared);
    return store;
}

template <typename Measure>
QSizeF remembered(const QFont& font, int flags, const QString& text, Measure measure)
{
    // The resolution is part of the font's identity for its metrics, though
    // not for QFont's comparison.
    const QFontMetricsF metrics(font);
    MeasureKey key{font, metrics.fontDpi(), flags, text};
    QHash<MeasureKey, QSizeF>& store = measureStore();
    const auto it = store.constFind(key);
    if (it != store.constEnd())
        return it.value();
    // A full store is emptied completely, which bounds it without tracking the age of entries.
    // This comes after the lookup, so a text already stored is still found at the limit.
    if (store.size() >= s3TextMeasures::kLimit)
        store.clear();
    const QSizeF value = measure(metrics);
    store.insert(std::move(key), value);
    return value;
}

} // namespace

// Stores the advance as the width of a size with height 0. The flags value -1 keeps it apart from
// sizes of the same text, so no caller of size() may pass -1.
qreal s3TextMeasures::advance(const QFont& font, const QString& text)
{
    return remembered(font, -1, text, [&text](const QFontMetricsF& m) { return QSizeF(m.horizontalAdvance(text), 0); })
        .width();
}

// Qt's integer size passes through QSizeF and back unchanged.
QSize s3TextMeasures::size(const QFont& font, int flags, const QString& text)
{
    return remembered(font, flags, text,
                      [&](const QFontMetricsF&) { return QSizeF(QFontMetrics(font).size(flags, text)); })
        .toSize();
}

int s3TextMeasures::count()
{
    return measureStore().size();
}

void s3TextMeasures::clear()
{
    measureStore().clear();
}

s3FontMetrics::s3FontMetrics(const QFont& font) : QFontMetrics(font), m_font(font)
{
}

s3FontMetrics::s3FontMetrics(const s3Font& font) : QFontMetrics(font), m_font(font)
{
    // The metrics of a font reference live as long as it and are asked for
    // everywhere: they are measured now, once.
    measured();
    // The handle still belongs to the s3Font and stays selected for the life of these metrics, so
    // the font must be neither destroyed nor assigned to before them.
    if (font.hfont()) {
        m_hdc = GetDC(nullptr);
        if (m_hdc)
            m_previousFont = SelectObject(m_hdc, font.hfont());
    }
}

// Puts the previous font back before releasing the context, so that the s3Font can delete its
// handle afterwards.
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

// Fills the measures on first use and returns the stored ones afterwards. The average width is
// kept in hundredths of a pixel to save the fraction: 36 characters of 261 pixels together give
// 26100 / 36 = 725.
const s3FontMetrics::Measures& s3FontMetrics::measured() const
{
    // Measuring shapes 37 characters: metrics made only to elide or measure a
    // text never pay for it.
    if (!m_measures.done) {
        m_measures.lineSpacing = QFontMetrics::lineSpacing();
        m_measures.averageCharWidth100 =
            horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")) * 100 / 36;
        m_measures.widthOfM = horizontalAdvance(QLatin1Char('M'));
        m_measures.done = true;
    }
    return m_measures;
}

// The first three characters count as wide as an M, so that short fields hold wide letters, and
// the rest count as average ones. With an M of 10 pixels and an average of 725 hundredths, 5
// characters take 30 + 1450 / 100 = 44 pixels.
int s3CharacterUnits::charsToPixels(int chars) const
{
    if (chars < 1)
        return 0;
    if (chars <= 3)
        return chars * widthOfM;
    return 3 * widthOfM + ((chars - 3) * averageCharWidth100) / 100;
}

QSize s3FontMetrics::charSizeToPixels(const QSize& chars) const
{
    return QSize(charsToPixels(chars.width()), linesToPixels(chars.height()));
}

// The reverse of charsToPixels(), with the same change after three characters. With an M of 10
// pixels, 25 pixels hold 2 characters, and a width of 0 or less holds none. The line spacing must
// not be 0, as the height is divided by it.
QSize s3CharacterUnits::pixelSizeToCharSize(const QSize& pixels) const
{
    const int w = pixels.width();
    int chars = 0;
    if (w > 3 * widthOfM)
        chars = pixelsToAverageChars(w - 3 * widthOfM) + 3;
    else if (w > 0)
        chars = w / widthOfM;
    return QSize(chars, pixels.height() / lineSpacing);
}

// Only right-to-left is forced; for left-to-right, flags 0 leave the direction to Qt.
QSize s3FontMetrics::textSizeQt(const s3String& text, Qt::LayoutDirection direction) const
{
    if (!valid() && text.isEmpty())
        return QSize(0, 0);
    return QFontMetrics::size(direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : 0, text, 0, nullptr);
}

// A widget that is not native is measured by Qt in its own layout direction; a native one, or none
// at all, is measured through GDI.
QSize s3FontMetrics::textSize(const s3String& text, const s3IWidget* widget) const
{
    if (widget && !widget->isNativeWindows()) {
        const QWidget* q = widget->qWidget();
        return textSizeQt(text, q ? q->layoutDirection() : Qt::LeftToRight);
    }
    return size(text);
}

// GetTextExtentPoint32W does not break lines, so the text is split here: the widest line gives the
// width and the heights add up. An empty line in the middle counts one line spacing, as does an
// empty text with valid metrics, but "ab" with a final line feed counts as one line.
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
        QSize lineSize(0, lineSpacing());
        if (!line.isEmpty()) {
            const std::wstring units = line.toStdWString();
            SIZE extent{0, 0};
            // Without a device context, or when the call fails, a line with text adds nothing to
            // the size.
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
    return elidedText(m_font, text, width);
}

// Elides a copy without mnemonics, since their markers take no width, and then makes the same cut
// in the original, so a marker in the kept part survives. A text that fits is returned untouched.
s3String s3FontMetrics::elidedText(const QFont& font, const s3String& text, int width)
{
    // Without room for the ellipsis Qt gives nothing, and the text stays whole.
    if (text.isBlank() || width <= 0)
        return text;
    s3String copy = text;
    s3RemoveMnemonics(copy);
    // A text that fits is not cut: known from its remembered advance, which
    // Qt compares unrounded (variants after U+009C are Qt's own business).
    if (!copy.contains(QChar(0x9c)) && s3TextMeasures::advance(font, copy) <= width)
        return text;
    const QString elided = QFontMetrics(font).elidedText(copy, Qt::ElideRight, width, 0);
    if (elided == copy)
        return text;
    // Qt ends the text with the ellipsis character or with three dots, and the length of the one
    // found is needed below. With neither at the end, the text stays whole.
    QString ellipsis = QString(QChar(0x2026));
    if (!elided.endsWith(ellipsis)) {
        ellipsis = QStringLiteral("...");
        if (!elided.endsWith(ellipsis))
            return text;
    }
    // With two characters or fewer left before the ellipsis, the full text is returned instead.
    if (elided.size() - ellipsis.size() <= 2)
        return text;
    // The cut is counted from the end: "&Open file" has the copy "Open file" of 9 characters, and
    // if 4 remain the cut is 5, so the original of 10 keeps "&Open" before the ellipsis.
    const int cut = copy.size() - (elided.size() - ellipsis.size());
    return text.left(text.size() - cut) + ellipsis;
}
