#pragma once

// The program's proxy style over the base style of the Qt look: menu entries
// with round indicators, scroll bars in the application's colours, tighter
// toolbar metrics, plain combo-box popups, the status bar's top lines, the
// push-button label with its icon beside the text, the captions of static
// texts and check boxes as they keep them, read-only check indicators, group
// lines in the theme's colours, the mandatory marker on notebook tabs, the
// top line of splitters, and tool bars in their theme's gradients and colours.
#include <QProxyStyle>

class s3CommonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Takes over the base style.
    explicit s3CommonStyle(QStyle* base);
    ~s3CommonStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    // A label's text comes here without its widget: the painter's device names it.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // A group line (s3StyledGroupLine) in the theme's colours; the line calls
    // it itself under other styles.
    static void drawGroupLine(const QStyleOption* option, QPainter* painter, const QWidget* widget);

private:
    void drawPushButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawTabMandatoryMarker(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawSplitterTopLine(QPainter* painter, const QWidget* widget) const;
    bool drawToolBarPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
