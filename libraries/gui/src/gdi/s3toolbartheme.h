#pragma once

// What the toolbars of both looks and the command overview need of the theme
// for one kind of toolbar, with the fallbacks to the default toolbar applied.
// The owner loads it on first need and sets the padding itself.
#include <core/s3colorgradient.h>
#include <core/s3string.h>

#include <QColor>
#include <QPoint>

class s3ToolBarTheme
{
public:
    // State of a button: 0 normal, 1 disabled, 2 active; anything else is normal.
    enum State { Normal = 0,
                 Disabled = 1,
                 Active = 2 };

    s3ToolBarTheme() = default;

    // Kinds 1, 2 and 3 (toolbar 1, toolbar 2, table toolbar) read their own
    // keys; 4 and 5 are plain; any other kind is the default toolbar.
    void load(int kind);
    bool isNull() const { return !m_loaded; }

    s3ColorGradient barGradient() const { return m_barGradient; }
    s3ColorGradient borderGradient() const { return m_borderGradient; }
    QColor textColor(int state) const { return m_textColors[index(state)]; }
    QColor iconColor(int state) const { return m_iconColors[index(state)]; }
    s3String iconSetName() const { return m_iconSetName; }
    s3String iconSuffix(int state) const { return m_iconSuffixes[index(state)]; }
    int dividerHeight() const { return m_dividerHeight; }
    int borderHeight() const { return m_borderHeight; }
    // Negative values become 0.
    void setPadding(int x, int y) { m_padding = QPoint(qMax(0, x), qMax(0, y)); }
    QPoint padding() const { return m_padding; }
    // The three suffixes as one text, " normal disabled active".
    s3String suffixKey() const { return m_suffixKey; }

private:
    static int index(int state) { return state == Disabled || state == Active ? state : Normal; }

    bool m_loaded = false;
    s3ColorGradient m_barGradient;
    s3ColorGradient m_borderGradient;
    QColor m_textColors[3];
    s3String m_iconSetName;
    s3String m_iconSuffixes[3];
    QColor m_iconColors[3];
    int m_dividerHeight = 1;
    int m_borderHeight = 1;
    QPoint m_padding;
    s3String m_suffixKey;
};
