#pragma once

// The colours a table draws its cells, labels, headings, borders and grid
// with, in both looks: one set per table, filled from the theme when the look
// builds the table. An invalid colour means none (the next fallback applies).
#include <QColor>

class s3TableColourSet
{
public:
    // Every colour invalid; the custom-colour switch from the user options now.
    s3TableColourSet();

    // Fills every colour but the even rows' from the theme, with the fallbacks
    // of the three backgrounds that must not stay invalid.
    void init(const QColor& textColour);
    // The even rows: the theme's pair (the Qt look) or the user's palette
    // entry "tableBkgndColorEdit2" (the native look).
    void initEvenRowColors(bool useThemeScheme);
    // The light and dark colours of marked headings, as the look chooses them.
    void initMarkColors(const QColor& light, const QColor& dark);

    bool useCustomColor() const { return m_useCustomColor; }
    bool hasEvenRowColor() const { return evenRow.isValid(); }
    // The background of a cell: rows 1, 3, 5 ... take the even colours when
    // there are any.
    const QColor& rowBackground(bool editable, bool evenRowIndex) const;
    QColor labelBackground(bool marked) const;
    QColor labelText(bool marked) const;

    QColor text;
    QColor labelsText;
    QColor headingsText;
    QColor tableBackground;
    QColor labels;
    QColor headings;
    QColor oddRow;
    QColor evenRow;
    QColor oddRowReadOnly;
    QColor evenRowReadOnly;
    QColor border;
    QColor headingsBorderH;
    QColor headingsBorderV;
    QColor gridH;
    QColor gridV;
    QColor gridCornerH;
    QColor gridCornerV;
    QColor gridHeadingsH;
    QColor gridHeadingsV;
    QColor gridLabelsH;
    QColor gridLabelsV;
    QColor markLight;
    QColor markDark;

private:
    bool m_useCustomColor = false;
};

// The even rows' colours of a palette entry: 1 the theme's pair (scheme 4's
// where the theme has none), 2 to 11 fixed pairs, any other number a colour
// value for the light colour with the dark one left as it was.
void s3AlternatingRowColors(int scheme, QColor& light, QColor& dark);
// The palette entry of the user option "tableBkgndColorEdit2" (0 when it is
// no number), or 1 when the theme's pair is asked for.
int s3TableBkgndColor2Scheme(bool useThemeScheme);
