/*
 * Paints with the gradient and edge helpers and with the two application styles into small white
 * images, then reads single pixels back to see what was drawn and what was left alone. The images
 * come from one helper that fills them white, so a white pixel means untouched ground. Painters
 * live in inner blocks that end before the pixels are read. Style metrics and hints are asked for
 * directly, with a small proxy style underneath that supplies chosen base values.
 */
#include "gdi/s3commonstyle.h"
#include "gdi/s3fusionstyle.h"
#include "gdi/s3styledrawing.h"

#include <core/s3themeconfig.h>

#include "../../support/testsupport.h"

#include <QCalendarWidget>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A new QImage has undefined content, so the fill is needed before any pixel can be judged as
// unpainted.
QImage blank(int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Allows a difference of up to 4 in each of red, green and blue, for gradients whose outermost
// pixel is already slightly blended. Alpha isn't compared.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 4 && qAbs(a.green() - b.green()) <= 4 && qAbs(a.blue() - b.blue()) <= 4;
}

// A base style whose toolbar extension is of a chosen size.
class ExtentStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the Fusion style created here. Apart from the extension
    // extent, metrics are passed on to it.
    ExtentStyle(int extent) : QProxyStyle(QStyleFactory::create("Fusion")), m_extent(extent) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        return m == PM_ToolBarExtensionExtent ? m_extent : QProxyStyle::pixelMetric(m, o, w);
    }

private:
    int m_extent;
};

} // namespace

TEST(Style, GradientsBandsAndEdges)
{
    QImage image = blank(100, 100);
    {
        QPainter p(&image);
        // Three inputs that must be refused with false: a gradient without colours, an invalid
        // first colour and a null painter. The white pixel checked further down would also reveal
        // a stray fill.
        EXPECT_FALSE(s3FillGradient(&p, image.rect(), s3ColorGradient()));
        EXPECT_FALSE(s3FillGradientBand(&p, image.rect(), QColor(), Qt::red, false));
        EXPECT_FALSE(s3FillGradientBand(nullptr, image.rect(), Qt::red, Qt::red, false));
        s3ColorGradient two;
        two.addColor(Qt::red, 0);
        // Positions are percentages of the rectangle: over 100 rows, blue at 50 is reached at row
        // 50. Row 48 is therefore almost pure blue and row 80 lies beyond the last colour.
        two.addColor(Qt::blue, 50);
        EXPECT_TRUE(s3FillGradient(&p, QRect(0, 0, 100, 100), two));
    }
    EXPECT_TRUE(near(image.pixelColor(50, 0), Qt::red));
    EXPECT_EQ(image.pixelColor(50, 80), QColor(Qt::white)) << "nothing past the last position";
    EXPECT_GT(image.pixelColor(50, 48).blue(), 200);

    image = blank(100, 100);
    {
        QPainter p(&image);
        s3ColorGradient across(Qt::green);
        across.addColor(Qt::black, 100);
        across.setHorizontal();
        s3FillGradient(&p, image.rect(), across);
        // Three pixels thick means rows 97 to 99, so row 97 is red and row 96 is still gradient.
        // The left edge that follows has thickness 0 and must draw nothing, which the green pixel
        // at (0, 50) shows.
        s3DrawEdge(&p, image.rect(), Qt::BottomEdge, Qt::red, 3);
        s3DrawEdge(&p, image.rect(), Qt::LeftEdge, Qt::blue, 0);
        // The trailing edge is the right one in a left-to-right layout, hence column 99.
        s3DrawTrailingEdge(&p, image.rect(), Qt::yellow, 1);
        // The marker fills only the corner of its rectangle: (12, 12) is coloured, while (15, 15),
        // also inside the 20 x 20 square, is not.
        s3DrawMandatoryMarker(QRect(10, 10, 20, 20), &p);
    }
    EXPECT_TRUE(near(image.pixelColor(0, 50), Qt::green));
    EXPECT_LT(image.pixelColor(90, 50).green(), 40);
    EXPECT_EQ(image.pixelColor(50, 97), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(50, 96), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(99, 50), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(12, 12), s3ThemeColor(colorFieldMandatory));
    EXPECT_NE(image.pixelColor(15, 15), s3ThemeColor(colorFieldMandatory));
}

TEST(Style, CommonStyleMetricsHintsAndPanels)
{
    // The base values 10 and 14 lie on either side of the minimum of 12 that the common style
    // applies: 10 is raised to 12 and 14 passes through.
    s3CommonStyle narrow(new ExtentStyle(10));
    s3CommonStyle wide(new ExtentStyle(14));
    EXPECT_EQ(narrow.pixelMetric(QStyle::PM_ToolBarExtensionExtent), 12);
    EXPECT_EQ(wide.pixelMetric(QStyle::PM_ToolBarExtensionExtent), 14);
    EXPECT_EQ(narrow.pixelMetric(QStyle::PM_ToolBarItemMargin), 2);
    EXPECT_EQ(narrow.pixelMetric(QStyle::PM_ToolBarFrameWidth), 0);
    EXPECT_EQ(narrow.styleHint(QStyle::SH_ComboBox_Popup), 0);

    QImage image = blank();
    {
        QPainter p(&image);
        QStyleOptionFocusRect focus;
        focus.rect = image.rect();
        narrow.drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, nullptr);
        QStyleOption status;
        // Starting at row 10 rather than 0 separates the status bar's lines from the image's top
        // left corner, which is where a focus frame would show.
        status.rect = QRect(0, 10, 60, 20);
        narrow.drawPrimitive(QStyle::PE_PanelStatusBar, &status, &p, nullptr);
    }
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << "no focus frame without a widget";
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(30, 11), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::white)) << "only the two top lines";
}

TEST(Style, PushButtonLabelKeepsAQuarterIconGapBeforeTheText)
{
    s3CommonStyle style(QStyleFactory::create("Fusion"));
    // Two icon sizes show that the gap grows with the icon: 4 pixels for 16 and 8 for 32.
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        QPixmap red(size, size);
        red.fill(Qt::red);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 200, 40);
        option.state = QStyle::State_Enabled;
        option.icon = QIcon(red);
        option.iconSize = QSize(size, size);
        option.text = QStringLiteral("III");
        option.palette.setColor(QPalette::ButtonText, Qt::black);
        QImage image = blank(200, 40);
        {
            QPainter p(&image);
            // Layout and drawing must measure with the same font, so the option takes the metrics
            // of the painter that will draw the text.
            option.fontMetrics = p.fontMetrics();
            style.drawControl(QStyle::CE_PushButtonLabel, &option, &p, nullptr);
        }
        // -1 stands for not found. Columns are scanned from left to right, so iconRight ends as
        // the last red column and textLeft as the first dark one after red was seen. Pure red has
        // a red value of 255 and so can't pass as dark text.
        int iconRight = -1, textLeft = -1;
        for (int x = 0; x < 200; ++x) {
            for (int y = 0; y < 40; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c == QColor(Qt::red))
                    iconRight = x;
                else if (textLeft < 0 && iconRight >= 0 && c.red() < 128 && c.green() < 128)
                    textLeft = x;
            }
        }
        ASSERT_GE(iconRight, 0);
        ASSERT_GE(textLeft, 0);
        // The number of columns strictly between icon and text: with the icon ending at 99 and the
        // text starting at 104 it is 4, the least allowed for size 16.
        EXPECT_GE(textLeft - iconRight - 1, size / 4);
        EXPECT_LE(textLeft - iconRight - 1, size / 4 + 2) << "the glyph's own bearing at most";
    }
}

TEST(Style, FusionStyleGivesCalendarsTheBrandSelection)
{
    s3FusionStyle style(QStyleFactory::create("Fusion"));
    QCalendarWidget calendar;
    // polish is called directly, so the calendar gets its palette without the style being
    // installed on the widget or the application.
    style.polish(&calendar);
    EXPECT_EQ(calendar.palette().color(QPalette::Active, QPalette::Highlight), QColor(27, 186, 164));
}
