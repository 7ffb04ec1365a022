#pragma once

#include "layout/s3layoutelement.h"

#include <core/s3string.h>

#include <QMargins>
#include <QSize>

#include <memory>

class s3IWidget;

// Sizes the layout record needs from the widget's font and the spacing options
// ("font_dlg": horizontal 8, vertical 2, enlargement 8 and 5 by default).
struct s3LayoutMetrics
{
    int widthOfM = 8;
    int averageWidth100 = 700; // average of "a-z0-9" in hundredths of a pixel
    int lineSpacing = 16;
    int horzSpacing = 8;
    int vertSpacing = 2;
    int horzEnlarge = 8;
    int vertEnlarge = 5;

    // The first three characters count with "M", each further one with the average.
    int charsToPixels(int n) const;
    int linesToPixels(int n) const { return n < 1 ? 0 : n * lineSpacing; }
    // NONE 0, SMALL half, NORMAL one, MEDIUM two horizontal spacings.
    int indentWord(const QString& word) const;
};

// The layout record of a widget: its cell, spans, size wishes, alignment, margins
// in the cell, scope and flags. Owned by its widget; deleted through the base.
class s3GridData
{
public:
    enum Align { Begin, Center, End, Fill };

    s3GridData() = default;
    virtual ~s3GridData();

    // The record of a parsed element: cell from the placement cursor, DIM in
    // pixels of the metrics (plus the enlargement with ENLARGE), alignment, indents.
    static std::unique_ptr<s3GridData> fromElement(const s3LayoutElement& element,
                                                   const s3LayoutMetrics& metrics);

    // The element kind the widget was built for (a server field's by its type).
    s3LayoutKind kind = s3LayoutKind::Document;
    // placement
    int row = -1;
    int column = -1;
    int hSpan = 1;
    int vSpan = 1;
    bool spanToRightEdge = false; // HSPAN RIGHT
    // size wishes
    int widthHint = -1; // pixels; -1 = none
    int heightHint = -1;
    Align hAlign = Begin;
    Align vAlign = Center;
    bool grabH = false;
    bool grabV = false;
    // The widget scrolls its content: where the container is too small, its
    // cell gives up space first (down to nothing) instead of overflowing.
    bool shrinks = false;
    // A native window's menu strip, tool bar or status line: its row reaches
    // the window's edges past the grid's margins, as the Qt window's parts do.
    bool edgeToEdge = false;
    QMargins margins; // left = HINDENT, top = VINDENT
    // state
    bool exclude = false;   // excludeFromGridLayout
    bool hidden = false;    // stashed: not laid out, takes no space
    bool invisible = false; // INVISIBLE: not shown, keeps its cell
    bool stashed = false;   // hidden by its SCOPE
    s3String scope;
    QSize layoutSize{-1, -1};
    QSize cachedFor{-1, -1};
    QSize cachedSize{-1, -1};
    s3IWidget* linked = nullptr;
    int linkMode = 0; // 0: linked widget at the right end of the cell; 1: at the left

    void resetCache()
    {
        cachedFor = QSize(-1, -1);
        cachedSize = QSize(-1, -1);
    }
};
