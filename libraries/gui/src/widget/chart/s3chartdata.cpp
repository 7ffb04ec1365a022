/*
 * Parses the text of a chart data file into s3ChartData. Reader takes it line by line: CHARTTYPE
 * must come first, STARTVALUES opens a series and VALUE adds a point to it. The points lie in one
 * flat list, and each series records its first point and its count. finish() then builds the
 * control's rectangular tables, the colours and the legends from that list. The first fault ends
 * the read with an error text, and s3ReadChartData hands back empty data.
 */
#include "widget/chart/s3chartdata.h"

#include <core/s3messagedictionary.h>

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <cstdlib>

namespace {

// Each row gives name, gallery and type bit. Names can share a gallery (CURVE and SPLINE are both
// 3, RADAR and POLAR both 11), so only the bit tells them apart; it must stay unique because the
// pane keeps its options in masks of these bits.
constexpr s3ChartTypeInfo kTypes[] = {
    {"NONE", 2, 0},
    {"LINES", 1, 0x1},
    {"BAR", 2, 0x2},
    {"CURVE", 3, 0x4},
    {"SCATTER", 4, 0x8},
    {"PIE", 5, 0x10},
    {"AREA", 6, 0x20},
    {"PARETO", 7, 0x40},
    {"STEP", 8, 0x80},
    {"HIGHLOWCLOSE", 9, 0x100},
    {"SURFACE", 10, 0x200},
    {"RADAR", 11, 0x400},
    {"CUBE", 12, 0x800},
    {"DOUGHNUT", 13, 0x1000},
    {"PYRAMID", 14, 0x2000},
    {"BUBBLE", 15, 0x4000},
    {"OPENHIGHLOWCLOSE", 16, 0x8000},
    {"CANDLESTICK", 17, 0x10000},
    {"CONTOUR", 18, 0x20000},
    {"CURVEAREA", 19, 0x40000},
    {"GANTT", 20, 0x80000},
    {"SPLINE", 3, 0x100000},
    {"POLAR", 11, 0x200000},
};

// The position in this list is the marker code, so the order must not change, and kMarkerMany must
// stay the index of MANY.
constexpr const char* kMarkers[] = {"NONE", "RECT", "CIRCLE", "TRIANGLE", "DIAMOND", "MARBLE",
                                    "HORZLINE", "VERTLINE", "CROSS", "INVERTEDTRIANGLE", "CUBE", "MANY"};
constexpr int kMarkerMany = 11;

// The toolbar options and the control commands whose buttons they hide.
struct ToolbarOption
{
    const char* name;
    int command;
};
// The numbers repeat those of s3ChartCommand (0x733A is Gallery) and must change together with
// them.
constexpr ToolbarOption kToolbarOptions[] = {{"NOCHARTTYPE", 0x733A}, {"NOCOLOR", 0x731B}, {"NODATAEDITOR", 0x7311}, {"NOCLUSTER", 0x7307}, {"NOZOOM", 0x7308}, {"NOTOOLS", 0x7319}};

constexpr int kTipLength = 300;
constexpr int kMaxColorEntries = 32767;
constexpr qint64 kMaxTableCells = 16 * 1024 * 1024;
// Must equal the flag that s3ChartColor tests, or palette colours would be read as RGB.
constexpr std::uint32_t kPaletteFlag = 0x01000000;

QString msg(int number)
{
    return s3GetMessageText(number);
}

// The fields of one line: a field starts at the next character that is not
// ";" and runs to the next ";", trimmed of spaces; absent fields are empty.
class Fields
{
public:
    explicit Fields(const QStringRef& line) : m_text(line) {}
    // Skips separators first, so a trailing ";" does not count as another field, while one holding
    // just spaces does.
    bool atEnd()
    {
        skipSeparators();
        return m_pos >= m_text.size();
    }
    QString next() { return nextRef().toString(); }
    // The next field without a copy; valid while the line is.
    QStringRef nextRef()
    {
        skipSeparators();
        const int start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char(';'))
            ++m_pos;
        return trimSpaces(m_text.mid(start, m_pos - start));
    }
    // Strips spaces only; tabs stay part of the field.
    static QStringRef trimSpaces(const QStringRef& text)
    {
        int begin = 0, end = text.size();
        while (begin < end && text.at(begin) == QLatin1Char(' '))
            ++begin;
        while (end > begin && text.at(end - 1) == QLatin1Char(' '))
            --end;
        return text.mid(begin, end - begin);
    }

private:
    void skipSeparators()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(';'))
            ++m_pos;
    }
    QStringRef m_text;
    int m_pos = 0;
};

// Numbers use the C locale, with a decimal point whatever the user's language. Unreadable text and
// infinities become 0 rather than an error.
double toNumber(const QStringRef& text)
{
    static const QLocale c = QLocale::c();
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double toNumber(const QString& text)
{
    return toNumber(QStringRef(&text));
}

// Limited to 16 bits: "40000" does not fit and reads as 0, as unreadable text does.
int toSmall(const QString& text)
{
    bool ok = false;
    const short value = text.toShort(&ok);
    return ok ? value : 0;
}

// An integer in C notation (decimal, 0x hexadecimal, leading 0 octal); a text
// that is no number reads as 0.
long long toCInteger(const QString& text)
{
    // Reading stops at the first character that does not fit, so "12px" gives 12; "0x1F" gives 31
    // and "010" gives 8.
    const QByteArray bytes = text.toLatin1();
    return std::strtoll(bytes.constData(), nullptr, 0);
}

// Only the exact word NULL means no value; an absent field is empty and reads as 0.
double toValue(const QStringRef& text)
{
    return text == QLatin1String("NULL") ? s3ChartNoValue : toNumber(text);
}

QString lineBreaks(QString text, const QString& replacement)
{
    // Replaces the two characters backslash and n as they stand in the file, not a real line
    // break, which would already have ended the line.
    return text.replace(QLatin1String("\\n"), replacement);
}

class Reader
{
public:
    // Keeps references to both arguments, so they must outlive the reader.
    Reader(s3ChartData& data, QString& errorText) : d(data), m_error(errorText) {}

    bool read(const QString& text);

private:
    bool readLine(const QStringRef& line);
    // The line being read, for the error texts.
    QString lineText() const { return m_lineRef.toString(); }
    // Returns false so that a caller can store the text and stop reading in one return statement.
    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }
    bool lineError(const QString& message, const QString& text)
    {
        return fail(message + QLatin1Char('\n') + msg(390) + QLatin1Char(' ') + QString::number(m_lineNo) +
                    QLatin1String(": \"") + text + QLatin1Char('"'));
    }
    bool fieldError(const QString& keyword, const QString& value)
    {
        return fail(keyword + QLatin1String(": ") + msg(4384) + QLatin1Char('\n') + msg(390) + QLatin1Char(' ') +
                    QString::number(m_lineNo) + QLatin1String(": \"") + value + QLatin1Char('"'));
    }
    // A colour after `name` (COLOR, RGBCOLOR, BACKCOLOR or RGBBACKCOLOR).
    bool readColor(const QString& name, Fields& fields, std::uint32_t& color);
    bool isColorName(const QString& name) const
    {
        return name == QLatin1String("COLOR") || name == QLatin1String("RGBCOLOR");
    }
    s3ChartAxis& axis(const QString& keyword)
    {
        // Whatever does not end in X goes to the Y axis, so callers check the keyword with isAxis
        // first.
        return keyword.endsWith(QLatin1Char('X')) ? d.axisX : d.axisY;
    }
    bool readSeries(Fields& fields);
    bool readPoint(Fields& fields);
    // A text of the point about to be added: the lists stay empty until a
    // point has one, since most large files name none.
    void putPointText(QStringList& list, const QString& text)
    {
        if (text.isEmpty() && list.isEmpty())
            return;
        // Call before the point is appended, since the size of the point list is taken as its
        // index. If the third point brings the first tip, two empty texts are put in front and the
        // tip lands at index 2; from then on each point appends a text, even an empty one.
        padPointTexts(list, d.points.size());
        list << text;
    }
    static void padPointTexts(QStringList& list, int size)
    {
        if (list.size() >= size)
            return;
        list.reserve(size);
        while (list.size() < size)
            list << QString();
    }
    // A series' count is known only once its last point is in, so this runs when the next series
    // starts and again in finish(). Until then pointCount of the last series is not valid.
    void finishSeries()
    {
        if (!d.series.isEmpty()) {
            s3ChartSeriesInfo& last = d.series.last();
            last.pointCount = d.points.size() - last.firstPoint;
        }
    }
    bool finish();
    bool isGantt() const { return d.gallery == s3ChartKind::Gantt && d.typeBit != 0; }

    s3ChartData& d;
    QString& m_error;
    QStringRef m_lineRef;
    int m_lineNo = 0;
};

bool Reader::read(const QString& text)
{
    // A file is mostly point lines: room for one point per line at once.
    d.points.reserve(text.count(QLatin1Char('\n')) + 1);
    int start = 0;
    // Reaching text.size() is allowed, so a last line without a line break is read too; after it
    // start is size + 1 and the loop ends.
    for (int i = 0; start <= text.size(); ++i) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // Taken before a carriage return is cut off, because the next line starts after the line
        // feed.
        const int next = end + 1;
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        // Blank lines and comments count as well, so error texts match the line numbers of an
        // editor.
        m_lineNo = i + 1;
        m_lineRef = Fields::trimSpaces(text.midRef(start, end - start));
        start = next;
        if (m_lineRef.isEmpty() || m_lineRef.startsWith(QLatin1Char('#')))
            continue;
        if (!readLine(m_lineRef))
            return false;
    }
    return finish();
}

// RGB names take three fields, the others one palette index. RGBCOLOR;255;128;0 gives 255 + 128 *
// 256 = 0x0080FF, and COLOR;3 gives 0x01000003. Absent fields read as 0; parts outside 0 to 255
// are an error.
bool Reader::readColor(const QString& name, Fields& fields, std::uint32_t& color)
{
    const bool rgb = name.startsWith(QLatin1String("RGB"));
    long long parts[3] = {0, 0, 0};
    for (int i = 0; i < (rgb ? 3 : 1); ++i) {
        parts[i] = toCInteger(fields.next());
        if (parts[i] < 0 || parts[i] > 255)
            return lineError(name + QLatin1String(": ") + msg(4460), lineText());
    }
    color = rgb ? std::uint32_t(parts[0] + parts[1] * 256 + parts[2] * 65536) : std::uint32_t(parts[0]) | kPaletteFlag;
    return true;
}

bool Reader::readLine(const QStringRef& line)
{
    Fields fields(line);
    // A VALUE line ahead of the chart type is not taken by the shortcut below and ends in the
    // error for a missing type.
    const QStringRef keywordRef = fields.nextRef();
    // Point lines are most of a file: they go first, without a copy.
    if (keywordRef == QLatin1String("VALUE") && d.typeName != QLatin1String("NONE"))
        return readPoint(fields);
    const QString keyword = keywordRef.toString();
    const QLatin1String k0("CHARTTYPE");
    if (keyword == k0) {
        // The type name NONE stands for "no type yet", so a file may name its type once.
        // CHARTTYPE;NONE leaves that state unchanged: another CHARTTYPE may follow, but nothing
        // else may.
        if (d.typeName != QLatin1String("NONE"))
            return fail(msg(4440));
        const QString name = fields.next().toUpper();
        const s3ChartTypeInfo* type = s3FindChartType(name);
        if (!type)
            return fail(msg(4380) + QLatin1String("\n\"") + name + QLatin1Char('"'));
        d.typeName = name;
        d.gallery = type->gallery;
        d.typeBit = type->bit;
        return true;
    }
    if (d.typeName == QLatin1String("NONE"))
        return fail(msg(4441));

    if (keyword == QLatin1String("STARTVALUES"))
        return readSeries(fields);

    auto is = [&](const char* name) { return keyword == QLatin1String(name); };
    // Matches the stem plus exactly one letter X or Y. The length check keeps a longer keyword
    // that merely begins with the stem from matching.
    auto isAxis = [&](const char* stem) {
        const QLatin1String s(stem);
        return keyword.size() == s.size() + 1 && keyword.startsWith(s) &&
               (keyword.endsWith(QLatin1Char('X')) || keyword.endsWith(QLatin1Char('Y')));
    };

    if (is("TITLECHART")) {
        d.title = lineBreaks(fields.next(), QStringLiteral("\r\n"));
    } else if (isAxis("TITLE")) {
        const QString title = lineBreaks(fields.next(), QStringLiteral("\r\n"));
        if (!title.isEmpty())
            axis(keyword).title = title;
    } else if (isAxis("MARKER")) {
        s3ChartAxis& a = axis(keyword);
        // Labels are appended, so several MARKER lines for one axis add up.
        while (!fields.atEnd())
            a.labels << fields.next();
    } else if (isAxis("FORMAT")) {
        static const char* const formats[] = {"NUMBER", "CURRENCY", "SCIENTIFIC", "PERCENTAGE",
                                              "DATE", "LONGDATE", "TIME", "DATETIME"};
        const QString format = fields.next();
        if (!format.isEmpty()) {
            s3ChartAxis& a = axis(keyword);
            // A known name becomes its position plus 1 (DATE gives 5) and clears the text;
            // anything else keeps code 0 and is stored as a format text of its own.
            a.format = 0;
            a.formatText = format;
            for (int i = 0; i < 8; ++i)
                if (format == QLatin1String(formats[i])) {
                    a.format = i + 1;
                    a.formatText.clear();
                }
        }
    } else if (is("DECIMALSY")) {
        const int n = toSmall(fields.next());
        if (n >= 0)
            d.axisY.decimals = n;
    } else if (isAxis("ANGLE")) {
        const int angle = toSmall(fields.next());
        // The limits apply after toSmall, so a number too large for 16 bits counts as 0 and raises
        // no error.
        if (angle < -90 || angle > 90)
            return lineError(msg(4442), lineText());
        axis(keyword).angle = angle;
    } else if (isAxis("MINMAX")) {
        const double min = toNumber(fields.next());
        const double max = toNumber(fields.next());
        // Equal limits leave the axis as it was; this covers a line without numbers, where both
        // read as 0.
        if (min != max) {
            s3ChartAxis& a = axis(keyword);
            a.minMaxSet = true;
            a.min = min;
            a.max = max;
        }
    } else if (isAxis("STEP")) {
        const double step = toNumber(fields.next());
        // Zero, which is also what unreadable text gives, leaves the step as it was.
        if (step != 0)
            axis(keyword).step = step;
    } else if (isAxis("MINORSTEP")) {
        const double step = toNumber(fields.next());
        if (step != 0) {
            axis(keyword).minorStep = step;
            axis(keyword).minorStepSetting = 2;
        }
    } else if (isAxis("MINORGRID")) {
        axis(keyword).minorGrid = true;
    } else if (isAxis("SCROLL")) {
        axis(keyword).scrollFrom = toNumber(fields.next());
        axis(keyword).scrollTo = toNumber(fields.next());
    } else if (isAxis("2LEVELS")) {
        axis(keyword).twoLevels = true;
    } else if (is("POINTMARKER")) {
        const QString name = fields.next();
        const int code = s3ChartMarkerCode(name);
        if (code < 0)
            return fieldError(keyword, name);
        d.marker = code;
    } else if (is("LEGEND")) {
        const QString value = fields.next();
        if (value != QLatin1String("NONE"))
            return fieldError(keyword, value);
        d.legend = false;
    } else if (is("CHANGEVALUES")) {
        const QString value = fields.next();
        const bool all = value == QLatin1String("ALL");
        if (!all && value != QLatin1String("ONEDIMENSION"))
            return fieldError(keyword, value);
        // In a Gantt chart ALL sets mode 2 and ONEDIMENSION mode 1, which the event target tests
        // to hold a bar in its row. Other charts know only ONEDIMENSION and refuse ALL.
        if (isGantt())
            d.changeMode = all ? 2 : 1;
        else if (all)
            return lineError(msg(4576), lineText());
        else
            d.valueDragging = true;
    } else if (is("CONTEXTMENU")) {
        const QString value = fields.next();
        if (value != QLatin1String("NONE"))
            return fieldError(keyword, value);
        d.contextMenu = false;
    } else if (is("TOOLBAR")) {
        const QString value = fields.next();
        if (value == QLatin1String("NONE")) {
            d.toolbar = false;
            return true;
        }
        // Each TOOLBAR line names one option, so hiding several buttons takes several lines; a
        // repeated name is stored once.
        for (const ToolbarOption& option : kToolbarOptions)
            if (value == QLatin1String(option.name)) {
                if (!d.hiddenCommands.contains(option.command))
                    d.hiddenCommands << option.command;
                return true;
            }
        return fieldError(keyword, value);
    } else if (is("STACKTYPE")) {
        const QString value = fields.next();
        if (value == QLatin1String("STACKED"))
            d.stacking = 1;
        else if (value == QLatin1String("STACKED100"))
            d.stacking = 2;
        else
            return fieldError(keyword, value);
    } else if (is("CLUSTERED")) {
        d.clustered = true;
    } else if (is("OPTIONS")) {
        d.options = true;
    } else if (is("3D")) {
        const QString value = fields.next();
        if (value != QLatin1String("YES") && value != QLatin1String("NO"))
            return fieldError(keyword, value);
        d.threeD = value == QLatin1String("YES") ? 1 : 0;
    } else if (is("BACKCOLOR") || is("RGBBACKCOLOR")) {
        if (!readColor(keyword, fields, d.backColor))
            return false;
        d.hasBackColor = true;
    } else if (is("PICTURE")) {
        const QString file = fields.next();
        // The picture must exist as a file where the program runs, otherwise the whole chart is
        // refused.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return lineError(msg(25), file);
        d.picture = file;
    } else if (isAxis("CONSTANT")) {
        s3ChartConstantLine constant;
        constant.value = toNumber(fields.next());
        // The axis code is 2 for X and 0 for Y, here and for stripes.
        constant.axis = keyword.endsWith(QLatin1Char('X')) ? 2 : 0;
        while (!fields.atEnd()) {
            const QString name = fields.next();
            if (name.isEmpty())
                continue;
            if (name == QLatin1String("LINEWIDTH"))
                constant.lineWidth = toSmall(fields.next());
            else if (name == QLatin1String("TITLE"))
                constant.title = fields.next();
            else if (isColorName(name)) {
                if (!readColor(name, fields, constant.color))
                    return false;
            } else
                return lineError(msg(4384), name);
        }
        d.constants << constant;
    } else if (isAxis("STRIPE")) {
        s3ChartStripe stripe;
        stripe.from = toNumber(fields.next());
        stripe.to = toNumber(fields.next());
        stripe.axis = keyword.endsWith(QLatin1Char('X')) ? 2 : 0;
        while (!fields.atEnd()) {
            const QString name = fields.next();
            if (name.isEmpty())
                continue;
            if (!isColorName(name))
                return lineError(msg(4384), name);
            if (!readColor(name, fields, stripe.color))
                return false;
        }
        d.stripes << stripe;
    } else {
        // An unknown keyword is an error and not skipped, so a new keyword needs its own branch
        // above.
        return lineError(msg(4384), keyword);
    }
    return true;
}

bool Reader::readSeries(Fields& fields)
{
    if (d.gallery == s3ChartKind::Bubble && !d.series.isEmpty())
        return lineError(msg(4662), lineText());
    // Has to come before the new series is appended, because it closes whichever series is last.
    finishSeries();
    s3ChartSeriesInfo series;
    series.name = fields.next();
    series.firstPoint = d.points.size();
    while (!fields.atEnd()) {
        const QString name = fields.next();
        if (name.isEmpty())
            continue;
        if (name == QLatin1String("LINEWIDTH")) {
            series.lineWidth = toSmall(fields.next());
        } else if (name == QLatin1String("CHARTTYPE")) {
            const QString type = fields.next().toUpper();
            if (!s3FindChartType(type))
                return fieldError(name, type);
            series.typeName = type;
        } else if (isColorName(name)) {
            // A file colours either its series or its points. Whichever comes first settles it,
            // and the other kind is then an error; readPoint makes the opposite check.
            if (d.pointColorsGiven)
                return lineError(msg(4499), lineText());
            if (!readColor(name, fields, series.color))
                return false;
            series.hasColor = true;
            d.seriesColorsGiven = true;
        } else if (name == QLatin1String("ID")) {
            series.id = fields.next();
        } else if (name == QLatin1String("POINTMARKER")) {
            const QString marker = fields.next();
            const int code = s3ChartMarkerCode(marker);
            // MANY is accepted for the chart as a whole, not for a single series.
            if (code < 0 || code == kMarkerMany)
                return lineError(QStringLiteral("POINTMARKER"), marker);
            series.marker = marker;
        } else {
            return lineError(msg(4384), name);
        }
    }
    d.series << series;
    // The mode must be known by now, so CHANGEVALUES has to stand before the STARTVALUES lines.
    // The slot becomes point 0 of the row, and the bars from the file start at point 1.
    if (isGantt() && d.changeMode != 0) {
        // The row's slot for the drag preview: hidden until a bar is dragged.
        s3ChartPointInfo preview;
        preview.color = 0xFFFFFF;
        // Empty texts keep the lists in step with the points once one of them has begun to fill.
        putPointText(d.pointTips, QString());
        putPointText(d.pointData, QString());
        putPointText(d.pointIds, QString());
        d.points << preview;
    }
    return true;
}

// Reads the leading values by position, as many as the gallery needs, and then named options in
// any order. The values cannot be omitted: in a bar chart VALUE;TIP;abc takes TIP as the value 0
// and then fails on abc. Points ahead of the first STARTVALUES belong to no series and do not
// reach the tables.
bool Reader::readPoint(Fields& fields)
{
    s3ChartPointInfo point;
    switch (d.gallery) {
    case s3ChartKind::Gantt:
        point.start = toValue(fields.nextRef());
        point.value = toValue(fields.nextRef());
        break;
    case s3ChartKind::Bubble:
        point.x = toValue(fields.nextRef());
        point.value = toValue(fields.nextRef());
        point.y1 = toValue(fields.nextRef());
        // The third number of a bubble may not be without a value, so NULL counts as 0.
        if (point.y1 == s3ChartNoValue)
            point.y1 = 0;
        break;
    case s3ChartKind::OpenHighLowClose:
        point.value = toValue(fields.nextRef());
        point.y1 = toValue(fields.nextRef());
        point.y2 = toValue(fields.nextRef());
        point.y3 = toValue(fields.nextRef());
        break;
    default:
        point.value = toValue(fields.nextRef());
        break;
    }
    QString tip, data, id;
    while (!fields.atEnd()) {
        const QString name = fields.next();
        if (name.isEmpty())
            continue;
        if (isColorName(name)) {
            if (d.seriesColorsGiven)
                return lineError(msg(4500), lineText());
            if (!readColor(name, fields, point.color))
                return false;
            point.hasColor = true;
            d.pointColorsGiven = true;
        } else if (name == QLatin1String("TIP")) {
            // The cut comes after the replacement, so each line break uses two of the 300
            // characters.
            tip = lineBreaks(fields.next(), QStringLiteral("\r\n")).left(kTipLength);
        } else if (name == QLatin1String("DATA")) {
            // A field cannot contain ";", since that ends it; the file writes \n in its place and
            // gets it back here.
            data = lineBreaks(fields.next(), QStringLiteral(";"));
        } else if (name == QLatin1String("ID")) {
            id = fields.next();
        } else {
            return lineError(msg(4384), name);
        }
    }
    // The texts go in before the point, because putPointText takes the current size of the list as
    // this point's index.
    putPointText(d.pointTips, tip);
    putPointText(d.pointData, data);
    putPointText(d.pointIds, id);
    d.points << point;
    return true;
}

// Turns the flat point list into the tables the control reads. The longest series sets the width,
// and shorter ones leave cells without a value. Colours and legends follow, since they depend on
// the same counts.
bool Reader::finish()
{
    finishSeries();
    // Afterwards each text list is either empty or exactly as long as the point list.
    for (QStringList* list : {&d.pointTips, &d.pointData, &d.pointIds})
        if (!list->isEmpty())
            padPointTexts(*list, d.points.size());
    const int seriesCount = d.series.size();
    int most = 0;
    for (const s3ChartSeriesInfo& s : d.series)
        most = std::max(most, s.pointCount);
    // Many series of many points would make tables far beyond any chart (and
    // beyond memory); they count as tables that do not fit.
    if (qint64(seriesCount) * most > kMaxTableCells)
        return fail(msg(4385) + QLatin1Char('\n') + msg(4386));

    // Null stands for a gap: a series shorter than the longest one, or a table series that has no
    // series in the file.
    auto pointOf = [&](int s, int p) -> const s3ChartPointInfo* {
        if (s < 0 || s >= seriesCount || p < 0 || p >= d.series.at(s).pointCount)
            return nullptr;
        return &d.points.at(d.series.at(s).firstPoint + p);
    };
    // Cells are stored series after series, at series * points + point, and start out without a
    // value.
    auto open = [&](int series, int points) {
        d.tableSeries = series;
        d.tablePoints = points;
        d.values.fill(s3ChartNoValue, series * points);
    };

    switch (d.gallery) {
    case s3ChartKind::Gantt:
        // One control series per bar position, one control point per row.
        open(most, seriesCount);
        d.startValues.fill(s3ChartNoValue, most * seriesCount);
        for (int s = 0; s < seriesCount; ++s)
            for (int p = 0; p < most; ++p)
                if (const s3ChartPointInfo* point = pointOf(s, p)) {
                    // Rows and bars swap places. With 2 rows of up to 3 bars the table has 3
                    // series of 2 points, and bar 1 of row 0 goes to 1 * 2 + 0 = 2.
                    d.values[p * seriesCount + s] = point->value;
                    d.startValues[p * seriesCount + s] = point->start;
                }
        // The rows are the points of the X axis, so the series names replace labels given by
        // MARKERX.
        d.axisX.labels.clear();
        for (const s3ChartSeriesInfo& s : d.series)
            d.axisX.labels << s.name;
        break;
    case s3ChartKind::Bubble:
    case s3ChartKind::OpenHighLowClose: {
        // Only the first series shows; the tables take as many points as it has.
        const int n = seriesCount > 0 ? d.series.first().pointCount : 0;
        const bool bubble = d.gallery == s3ChartKind::Bubble;
        open(bubble ? 2 : 4, n);
        if (bubble)
            d.xValues.fill(s3ChartNoValue, n);
        for (int p = 0; p < n; ++p) {
            // Not null here, since p stays below the point count of the first series.
            const s3ChartPointInfo& point = *pointOf(0, p);
            if (bubble) {
                d.xValues[p] = point.x;
                d.values[p] = point.value;
                d.values[n + p] = point.y1;
            } else {
                // The four fields go to control series 1, 3, 0 and 2: VALUE;10;15;8;12 is stored
                // as 8, 10, 12 and 15 in series order.
                d.values[1 * n + p] = point.value;
                d.values[3 * n + p] = point.y1;
                d.values[0 * n + p] = point.y2;
                d.values[2 * n + p] = point.y3;
            }
        }
        break;
    }
    default:
        open(seriesCount, most);
        for (int s = 0; s < seriesCount; ++s)
            for (int p = 0; p < most; ++p)
                if (const s3ChartPointInfo* point = pointOf(s, p))
                    d.values[s * most + p] = point->value;
        break;
    }

    const bool pieOrGantt = d.gallery == s3ChartKind::Pie || d.gallery == s3ChartKind::Gantt;
    if (d.pointColorsGiven) {
        // The bubble table has two series although the file has one; the colours of the second
        // stay 0.
        const int colorSeries = d.gallery == s3ChartKind::Bubble ? 2 : seriesCount;
        // Above this limit the point colours are left out of the colour table, and the chart is
        // still read.
        if (qint64(most) * colorSeries <= kMaxColorEntries) {
            d.colorsPerPoint = true;
            d.colors.fill(0, most * colorSeries);
            // Pies store colours series after series, others point after point: with 2 series of 3
            // points, point 1 of series 0 is at 1 in a pie and at 2 elsewhere. Gantt shares the
            // pie's formula, but as its table is transposed this is again point after point for
            // the control.
            for (int s = 0; s < colorSeries; ++s)
                for (int p = 0; p < most; ++p)
                    if (const s3ChartPointInfo* point = pointOf(s, p))
                        d.colors[pieOrGantt ? s * most + p : p * colorSeries + s] = point->color;
        }
    } else if (d.seriesColorsGiven && d.gallery != s3ChartKind::Gantt) {
        d.colors.fill(0, seriesCount);
        for (int s = 0; s < seriesCount; ++s)
            d.colors[s] = d.series.at(s).color;
    } else if (d.gallery == s3ChartKind::Gantt) {
        // Gantt bars without point colours get palette entry 1, one entry per bar position; series
        // colours have no effect on them.
        d.colors.fill(kPaletteFlag | 1, most);
    }

    // Legends, with the types that show them when nothing else is remembered.
    if (!d.pointColorsGiven) {
        // Only a pie starts with a point legend, and a file that colours its points gets neither
        // kind of legend.
        d.pointLegend = d.legend && d.gallery == s3ChartKind::Pie;
        if (seriesCount >= 2) {
            // The names are collected even if the legend starts switched off; a single series gets
            // none.
            for (const s3ChartSeriesInfo& s : d.series)
                d.seriesLegend << s.name;
            d.seriesLegendOn = d.legend && d.gallery != s3ChartKind::Pie && d.gallery != s3ChartKind::Gantt;
        }
    }
    return true;
}

} // namespace

// Ignores case and returns a pointer into the static table, which the caller must not free; null
// for an unknown name.
const s3ChartTypeInfo* s3FindChartType(const QString& name)
{
    const QString upper = name.toUpper();
    for (const s3ChartTypeInfo& type : kTypes)
        if (upper == QLatin1String(type.name))
            return &type;
    return nullptr;
}

// Case matters here, unlike for chart types: "rect" gives -1.
int s3ChartMarkerCode(const QString& name)
{
    for (int i = 0; i < int(sizeof kMarkers / sizeof *kMarkers); ++i)
        if (name == QLatin1String(kMarkers[i]))
            return i;
    return -1;
}

// Whatever `data` held is discarded first. After a fault it is emptied again, so callers do not
// see a half-read chart; `errorText` is written only in that case.
bool s3ReadChartData(const QString& text, s3ChartData& data, QString& errorText)
{
    data = s3ChartData();
    Reader reader(data, errorText);
    if (reader.read(text))
        return true;
    data = s3ChartData();
    return false;
}
