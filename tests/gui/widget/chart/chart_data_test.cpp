// The chart data file as the server writes it: every keyword lands in the
// chart's properties, the value tables follow the chart type, and every fault
// of the file ends in the exact error text, never in a read past its tables.
#include "widget/chart/s3chartdata.h"

#include <core/s3messagedictionary.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Expected texts are looked up by number, so a reworded message changes both sides of a comparison
// and only the choice and layout of messages are tested.
QString msg(int number)
{
    return s3GetMessageText(number);
}

// Layout of a fault that names its place: the message, then on a new line message 390, the line
// number and the quoted text. The caller passes either the whole line or just the offending field,
// whichever the reader is expected to quote.
QString lineForm(const QString& message, int line, const QString& text)
{
    return message + "\n" + msg(390) + " " + QString::number(line) + ": \"" + text + "\"";
}

// Layout for a keyword whose value is not one of its choices: the keyword leads, message 4384
// follows, and only the value is quoted, not the line.
QString fieldForm(const QString& keyword, int line, const QString& value)
{
    return keyword + ": " + msg(4384) + "\n" + msg(390) + " " + QString::number(line) + ": \"" + value + "\"";
}

// Reads a text that must be accepted. A rejection is recorded with its error text but does not end
// the test, so the caller still runs its checks on whatever chart comes back.
s3ChartData read(const QString& text)
{
    s3ChartData data;
    QString error;
    EXPECT_TRUE(s3ReadChartData(text, data, error)) << error.toStdString();
    return data;
}

struct KeywordCase
{
    const char* text; // after a CHARTTYPE;LINES line
    // Runs on a chart read from this case's text alone. An ASSERT inside it leaves only this
    // function, so the remaining cases still run.
    std::function<void(const s3ChartData&)> check;
};

} // namespace

TEST(ChartData, EveryKeywordReachesTheChart)
{
    // Numbers may carry C prefixes: 0x10 reads as 16 and 010 as 8. A palette colour is its index
    // plus 0x01000000, while an RGB colour has red in the lowest byte, so 255;128;010 is 255 + 128
    // * 256 + 8 * 65536.
    const KeywordCase cases[] = {
        {"TITLECHART;Umsatz\\nnach Monat", [](const s3ChartData& d) { EXPECT_EQ(d.title, "Umsatz\r\nnach Monat"); }},
        {"TITLEX;Monat\nTITLEY;Euro\nTITLEY;", [](const s3ChartData& d) {
             EXPECT_EQ(d.axisX.title, "Monat");
             EXPECT_EQ(d.axisY.title, "Euro") << "an empty title leaves it";
         }},
        {"MARKERX;Jan; ;Mar\nMARKERX;Apr\nMARKERY;a", [](const s3ChartData& d) {
             // The blank label becomes an empty one but keeps its place, so "Mar" stays third. A
             // second MARKERX line appends to the list instead of replacing it.
             EXPECT_EQ(d.axisX.labels, QStringList({"Jan", "", "Mar", "Apr"}));
             EXPECT_EQ(d.axisY.labels, QStringList({"a"}));
         }},
        {"FORMATX;DATETIME\nFORMATY;#,##0", [](const s3ChartData& d) {
             // A known format name turns into a number, here 8; a pattern such as "#,##0" is kept
             // as text in a field of its own.
             EXPECT_EQ(d.axisX.format, 8);
             EXPECT_EQ(d.axisY.formatText, "#,##0");
         }},
        {"DECIMALSY;3\nDECIMALSY;-1", [](const s3ChartData& d) { EXPECT_EQ(d.axisY.decimals, 3); }},
        {"DECIMALSY;zwei", [](const s3ChartData& d) { EXPECT_EQ(d.axisY.decimals, 0); }},
        {"ANGLEX;90\nANGLEY;kein", [](const s3ChartData& d) {
             EXPECT_EQ(d.axisX.angle, 90);
             // A word where a number belongs reads as 0 and is no fault, whereas the number 91 is
             // rejected in the fault cases below.
             EXPECT_EQ(d.axisY.angle, 0);
         }},
        {"MINMAXY;10;2\nMINMAXX;5;5", [](const s3ChartData& d) {
             EXPECT_TRUE(d.axisY.minMaxSet);
             // The two numbers are kept in the order of the file, even with the minimum above the
             // maximum.
             EXPECT_EQ(d.axisY.min, 10);
             EXPECT_EQ(d.axisY.max, 2);
             EXPECT_FALSE(d.axisX.minMaxSet) << "equal values change nothing";
         }},
        {"STEPX;2.5\nSTEPY;0\nMINORSTEPY;0.5\nMINORGRIDX\n2LEVELSY", [](const s3ChartData& d) {
             EXPECT_EQ(d.axisX.step, 2.5);
             EXPECT_EQ(d.axisY.step, 0);
             EXPECT_EQ(d.axisY.minorStep, 0.5);
             // The file never names this setting: giving a minor step is what sets it to 2.
             EXPECT_EQ(d.axisY.minorStepSetting, 2);
             EXPECT_TRUE(d.axisX.minorGrid);
             EXPECT_TRUE(d.axisY.twoLevels);
         }},
        {"SCROLLX;1;4", [](const s3ChartData& d) {
             EXPECT_EQ(d.axisX.scrollFrom, 1);
             EXPECT_EQ(d.axisX.scrollTo, 4);
         }},
        {"POINTMARKER;MANY\nLEGEND;NONE\nCONTEXTMENU;NONE\nCLUSTERED\nOPTIONS\n3D;YES", [](const s3ChartData& d) {
             EXPECT_EQ(d.marker, 11);
             EXPECT_FALSE(d.legend);
             EXPECT_FALSE(d.contextMenu);
             EXPECT_TRUE(d.clustered);
             EXPECT_TRUE(d.options);
             EXPECT_EQ(d.threeD, 1);
         }},
        {"CHANGEVALUES;ONEDIMENSION", [](const s3ChartData& d) { EXPECT_TRUE(d.valueDragging); }},
        {"TOOLBAR;NOZOOM\nTOOLBAR;NOCHARTTYPE", [](const s3ChartData& d) {
             EXPECT_TRUE(d.toolbar);
             // Hidden buttons gather over several TOOLBAR lines in file order, as command numbers,
             // and the tool bar itself stays on.
             EXPECT_EQ(d.hiddenCommands, QVector<int>({0x7308, 0x733A}));
         }},
        {"TOOLBAR;NONE\nSTACKTYPE;STACKED100", [](const s3ChartData& d) {
             EXPECT_FALSE(d.toolbar);
             EXPECT_EQ(d.stacking, 2);
         }},
        {"BACKCOLOR;0x10", [](const s3ChartData& d) { EXPECT_EQ(d.backColor, 0x01000010u); }},
        {"RGBBACKCOLOR;255;128;010", [](const s3ChartData& d) { EXPECT_EQ(d.backColor, 255u + 128u * 256u + 8u * 65536u); }},
        {"BACKCOLOR;grau", [](const s3ChartData& d) { EXPECT_EQ(d.backColor, 0x01000000u) << "palette entry 0"; }},
        {"CONSTANTY;50;LINEWIDTH;3;TITLE;Ziel\\n;RGBCOLOR;1;2;3\nCONSTANTX;2", [](const s3ChartData& d) {
             // The size is asserted before the entries are indexed, so a missing constant fails
             // the case instead of reading past the end.
             ASSERT_EQ(d.constants.size(), 2);
             EXPECT_EQ(d.constants[0].value, 50);
             // The axis is stored as a code: 0 for CONSTANTY, 2 for CONSTANTX.
             EXPECT_EQ(d.constants[0].axis, 0);
             EXPECT_EQ(d.constants[0].lineWidth, 3);
             // The backslash and the n stay two characters here, while TITLECHART turns the same
             // pair into a line break.
             EXPECT_EQ(d.constants[0].title, "Ziel\\n") << "taken unchanged";
             // 1;2;3 is red, green, blue with red lowest, hence 0x030201.
             EXPECT_EQ(d.constants[0].color, 0x030201u);
             EXPECT_EQ(d.constants[1].axis, 2);
             EXPECT_EQ(d.constants[1].lineWidth, 1);
         }},
        {"STRIPEX;1;3;COLOR;5\nSTRIPEY;0;9", [](const s3ChartData& d) {
             ASSERT_EQ(d.stripes.size(), 2);
             EXPECT_EQ(d.stripes[0].from, 1);
             EXPECT_EQ(d.stripes[0].to, 3);
             EXPECT_EQ(d.stripes[0].color, 0x01000005u);
             // The stripe without a COLOR field gets this default.
             EXPECT_EQ(d.stripes[1].color, 0xDEDEDEu);
         }},
        {"STARTVALUES;Nord;LINEWIDTH;2;CHARTTYPE;bar;ID;N;POINTMARKER;CIRCLE;COLOR;3\n"
         "VALUE;1.5;TIP;a\\nb;DATA;cmd\\nx;ID;p1\nVALUE;;7\nVALUE;NULL\n"
         "STARTVALUES;Süd\nVALUE;4",
         [](const s3ChartData& d) {
             ASSERT_EQ(d.series.size(), 2);
             const s3ChartSeriesInfo& nord = d.series[0];
             EXPECT_EQ(nord.name, "Nord");
             EXPECT_EQ(nord.lineWidth, 2);
             // The type was written "bar": a series' type name is stored in capitals.
             EXPECT_EQ(nord.typeName, "BAR");
             EXPECT_EQ(nord.id, "N");
             EXPECT_EQ(nord.marker, "CIRCLE");
             EXPECT_EQ(nord.color, 0x01000003u);
             // The NULL value counts as a point too; it holds a place in the table but shows
             // nothing.
             EXPECT_EQ(nord.pointCount, 3);
             EXPECT_EQ(d.pointTips[0], "a\r\nb");
             // In DATA the pair \n stands for a semicolon, which could not be written directly
             // because it separates the fields. In TIP the same pair is a line break.
             EXPECT_EQ(d.pointData[0], "cmd;x");
             EXPECT_EQ(d.pointIds[0], "p1");
             // The table is series by longest series; the shorter one ends hidden.
             EXPECT_EQ(d.tableSeries, 2);
             EXPECT_EQ(d.tablePoints, 3);
             EXPECT_EQ(d.value(0, 0), 1.5);
             EXPECT_EQ(d.value(0, 1), 7) << "two separators in a row count as one";
             EXPECT_EQ(d.value(0, 2), s3ChartNoValue);
             EXPECT_EQ(d.value(1, 0), 4);
             EXPECT_EQ(d.value(1, 1), s3ChartNoValue);
             // One entry per series as long as no point has a colour; 0 marks the series that
             // named none.
             EXPECT_EQ(d.colors, QVector<std::uint32_t>({0x01000003u, 0u}));
             EXPECT_EQ(d.seriesLegend, QStringList({"Nord", "Süd"}));
             EXPECT_TRUE(d.seriesLegendOn);
         }},
        {"VALUE;9\nSTARTVALUES;A\nVALUE;1", [](const s3ChartData& d) {
             // The first VALUE comes before any STARTVALUES, so it belongs to no series: it is
             // kept among the points but gets no cell in the table.
             EXPECT_EQ(d.points.size(), 2) << "read";
             EXPECT_EQ(d.tablePoints, 1) << "but not shown";
             EXPECT_EQ(d.value(0, 0), 1);
         }},
        {"STARTVALUES;A\nVALUE;1;TIP;"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "yyyyyyyyyyyyyyyy",
         [](const s3ChartData& d) {
             EXPECT_EQ(d.pointTips[0].size(), 300) << "a tip of 400 characters shows its first 300";
             EXPECT_FALSE(d.pointTips[0].contains('y'));
         }},
        {"\n# a comment\n   \nSTARTVALUES;A\r\nVALUE;2\r\n", [](const s3ChartData& d) { EXPECT_EQ(d.value(0, 0), 2); }},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The type line goes first because a file whose first keyword is another one is refused
        // with message 4441.
        c.check(read(QStringLiteral("CHARTTYPE;LINES\n") + QString::fromUtf8(c.text)));
    }
}

TEST(ChartData, TypeNamesInAnyCaseAndTheirTables)
{
    const s3ChartData gantt = read("CHARTTYPE;gantt\nCHANGEVALUES;ALL\nSTARTVALUES;Anna;ID;a\nVALUE;1;3;ID;x\nVALUE;5;6\n"
                                   "STARTVALUES;Bert\nVALUE;2;4");
    EXPECT_EQ(gantt.gallery, 20);
    EXPECT_EQ(gantt.typeBit, 0x80000u);
    // ALL is accepted for a Gantt chart and gives mode 2; for LINES the same line is a fault,
    // message 4576.
    EXPECT_EQ(gantt.changeMode, 2);
    // Each row starts with its hidden preview slot; rows are control points.
    EXPECT_EQ(gantt.tableSeries, 3);
    EXPECT_EQ(gantt.tablePoints, 2);
    EXPECT_EQ(gantt.startValue(0, 0), s3ChartNoValue);
    // A bar takes two cells: VALUE;1;3 puts its start 1 in the start table and its end 3 in the
    // value table.
    EXPECT_EQ(gantt.startValue(1, 0), 1);
    EXPECT_EQ(gantt.value(1, 0), 3);
    EXPECT_EQ(gantt.value(2, 0), 6);
    EXPECT_EQ(gantt.startValue(1, 1), 2);
    // Bert has one bar only, so his last slot is filled with the hidden value.
    EXPECT_EQ(gantt.value(2, 1), s3ChartNoValue);
    EXPECT_EQ(gantt.axisX.labels, QStringList({"Anna", "Bert"}));
    EXPECT_EQ(gantt.colors, QVector<std::uint32_t>(3, 0x01000001u));
    // Ids run row by row with the preview slot included, and rows are not padded: three entries
    // for Anna (preview, x, the bar without an id), then two for Bert.
    EXPECT_EQ(gantt.pointIds, QStringList({"", "x", "", "", ""}));

    EXPECT_TRUE(read("CHARTTYPE;PIE\nSTARTVALUES;A\nVALUE;1").pointLegend);
    const s3ChartData bubble = read("CHARTTYPE;BUBBLE\nSTARTVALUES;B\nVALUE;1;2;NULL\nVALUE;3;4;5");
    // A bubble's fields are x, y and size. The x values go into a list of their own, y into table
    // row 0 and size into row 1.
    EXPECT_EQ(bubble.xValues, QVector<double>({1, 3}));
    EXPECT_EQ(bubble.value(0, 1), 4);
    EXPECT_EQ(bubble.value(1, 0), 0) << "a NULL size is 0";
    EXPECT_EQ(bubble.value(1, 1), 5);

    // A longer first series than the last: the table takes the shown series whole.
    const s3ChartData ohlc = read("CHARTTYPE;OPENHIGHLOWCLOSE\nSTARTVALUES;A\nVALUE;1;2;3;4\nVALUE;5;6;7;8\nVALUE;9;9;9;9\n"
                                  "STARTVALUES;B\nVALUE;1;1;1;1");
    // The file gives open, high, low, close, but the table rows are low, open, close, high. The
    // second point 5;6;7;8 therefore lands as 5 in row 1, 6 in row 3, 7 in row 0 and 8 in row 2.
    EXPECT_EQ(ohlc.tableSeries, 4);
    // Three points come from series A; sizing the table by the last series, B, would leave room
    // for only one.
    ASSERT_EQ(ohlc.tablePoints, 3);
    EXPECT_EQ(ohlc.value(1, 1), 5);
    EXPECT_EQ(ohlc.value(3, 1), 6);
    EXPECT_EQ(ohlc.value(0, 1), 7);
    EXPECT_EQ(ohlc.value(2, 1), 8);
    EXPECT_EQ(ohlc.value(2, 2), 9);

    // Point colours: per point, laid out by series in pies, by point elsewhere.
    const s3ChartData pie = read("CHARTTYPE;PIE\nSTARTVALUES;A\nVALUE;1;COLOR;1\nVALUE;2;RGBCOLOR;0;0;255");
    EXPECT_TRUE(pie.colorsPerPoint);
    EXPECT_EQ(pie.colors, QVector<std::uint32_t>({0x01000001u, 0xFF0000u}));
    EXPECT_FALSE(pie.pointLegend) << "point colours show no legend";
    EXPECT_FALSE(pie.seriesLegendOn);

    QString many = "CHARTTYPE;BAR\n";
    for (int s = 0; s < 200; ++s) {
        many += "STARTVALUES;S\n";
        for (int p = 0; p < 200; ++p)
            many += "VALUE;1;COLOR;2\n";
    }
    const s3ChartData big = read(many);
    EXPECT_FALSE(big.colorsPerPoint) << "40000 entries are more than the control takes";
    // The colours are dropped as a whole, not cut to the limit, and the file is still accepted.
    EXPECT_TRUE(big.colors.isEmpty());
}

TEST(ChartData, FaultsOfTheFileGiveTheirErrorTexts)
{
    QTemporaryDir dir;
    // The path lies in a fresh temporary directory where nothing has been created under this name,
    // so the picture is sure to be absent.
    const QString missing = dir.path() + "/fehlt.png";
    struct Case
    {
        QString text;
        QString error;
    };
    // Lines count from 1 with the CHARTTYPE line included. Keywords must be in capitals, though
    // type names need not be. Colours may sit on the series or on the points but not on both:
    // message 4499 reports a series colour after a point colour, 4500 the reverse.
    const Case cases[] = {
        {"# kopf\nTITLECHART;x", msg(4441)},
        {"CHARTTYPE;LINES\nCHARTTYPE;BAR", msg(4440)},
        {"CHARTTYPE;Torte", msg(4380) + "\n\"TORTE\""},
        {"CHARTTYPE;LINES\ntitlechart;x", lineForm(msg(4384), 2, "titlechart")},
        {"CHARTTYPE;LINES\nANGLEX;91", lineForm(msg(4442), 2, "ANGLEX;91")},
        {"CHARTTYPE;LINES\nPOINTMARKER;STERN", fieldForm("POINTMARKER", 2, "STERN")},
        {"CHARTTYPE;LINES\nLEGEND;JA", fieldForm("LEGEND", 2, "JA")},
        {"CHARTTYPE;LINES\nCHANGEVALUES;EINIGE", fieldForm("CHANGEVALUES", 2, "EINIGE")},
        {"CHARTTYPE;LINES\nCHANGEVALUES;ALL", lineForm(msg(4576), 2, "CHANGEVALUES;ALL")},
        {"CHARTTYPE;LINES\nCONTEXTMENU;JA", fieldForm("CONTEXTMENU", 2, "JA")},
        {"CHARTTYPE;LINES\nTOOLBAR;NOHELP", fieldForm("TOOLBAR", 2, "NOHELP")},
        {"CHARTTYPE;LINES\nSTACKTYPE;HOCH", fieldForm("STACKTYPE", 2, "HOCH")},
        {"CHARTTYPE;LINES\n3D;VIELLEICHT", fieldForm("3D", 2, "VIELLEICHT")},
        {"CHARTTYPE;LINES\nBACKCOLOR;256", lineForm("BACKCOLOR: " + msg(4460), 2, "BACKCOLOR;256")},
        {"CHARTTYPE;LINES\nRGBBACKCOLOR;1;300;2", lineForm("RGBBACKCOLOR: " + msg(4460), 2, "RGBBACKCOLOR;1;300;2")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A;COLOR;-1", lineForm("COLOR: " + msg(4460), 2, "STARTVALUES;A;COLOR;-1")},
        {"CHARTTYPE;LINES\nPICTURE;" + missing, lineForm(msg(25), 2, missing)},
        {"CHARTTYPE;LINES\nCONSTANTY;1;BREITE;2", lineForm(msg(4384), 2, "BREITE")},
        {"CHARTTYPE;LINES\nSTRIPEY;1;2;TITLE;x", lineForm(msg(4384), 2, "TITLE")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A;FARBE;1", lineForm(msg(4384), 2, "FARBE")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A;CHARTTYPE;Torte", fieldForm("CHARTTYPE", 2, "TORTE")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A;POINTMARKER;MANY", lineForm("POINTMARKER", 2, "MANY")},
        {"CHARTTYPE;BUBBLE\nSTARTVALUES;A\nVALUE;1;2;3\nSTARTVALUES;B", lineForm(msg(4662), 4, "STARTVALUES;B")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A\nVALUE;1;COLOR;2\nSTARTVALUES;B;COLOR;3",
         lineForm(msg(4499), 4, "STARTVALUES;B;COLOR;3")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A;COLOR;3\nVALUE;1;COLOR;2", lineForm(msg(4500), 3, "VALUE;1;COLOR;2")},
        // A value field of blanks reads 0, so the next field is taken as a name.
        {"CHARTTYPE;LINES\nSTARTVALUES;A\nVALUE; ;5", lineForm(msg(4384), 3, "5")},
        {"CHARTTYPE;LINES\nSTARTVALUES;A\nVALUE;1;TIPP;x", lineForm(msg(4384), 3, "TIPP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Chart and error text are new for each case, so neither can carry over a result from the
        // case before.
        s3ChartData data;
        QString error;
        EXPECT_FALSE(s3ReadChartData(c.text, data, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(data.typeName, "NONE") << "a failed file leaves the chart reset";
    }

    // 5000 series beside one of 5000 points would be a table of 25 million
    // cells: a small file must not take the memory of one.
    QString wide = "CHARTTYPE;LINES\nSTARTVALUES;long\n";
    for (int p = 0; p < 5000; ++p)
        wide += "VALUE;1\n";
    // These series are empty, yet each would still take a full row as long as the longest series:
    // 5001 * 5000 = 25,005,000 cells.
    for (int s = 0; s < 5000; ++s)
        wide += "STARTVALUES;s\n";
    s3ChartData data;
    QString error;
    EXPECT_FALSE(s3ReadChartData(wide, data, error));
    // Two messages on two lines, with no line number or quoted text, unlike most faults above.
    EXPECT_EQ(error, msg(4385) + "\n" + msg(4386));

    // An existing picture is taken.
    const QString picture = dir.path() + "/logo.png";
    // Opening the file for writing creates it and nothing is written: an empty file is enough, so
    // reading the chart data does not depend on the picture's content.
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(read("CHARTTYPE;LINES\nPICTURE;" + picture).picture, picture);
}
