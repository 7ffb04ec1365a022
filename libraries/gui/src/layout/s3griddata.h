#pragma once

#include "layout/s3layoutelement.h"

#include <core/s3string.h>

#include <QMargins>
#include <QSize>

#include <memory>

class s3IWidget;

// How often anything a grid reads of its children has changed: a record's
// cell, spans, size wishes, alignment, margins, flags or cached size, a
// widget's record, a widget made or deleted. A grid that kept its cells
// checks this one number instead of every child.
quint64 s3LayoutChanges();
void s3NoteLayoutChange();
// How many widgets have been deleted: a grid remembers where it put its
// widgets only while none was (a new one may take a deleted one's address).
quint64 s3WidgetsDeleted();
void s3NoteWidgetDeleted();

// A field of a layout record that moves the count when its value changes.
// The cell and span numbers and the size wishes stay plain: a record is
// given them before its grid first looks, and the sizes they make are cached.
template <class T>
class s3LayoutField
{
public:
    s3LayoutField(const T& value = T()) : m_value(value) {}
    s3LayoutField(const s3LayoutField&) = default;
    s3LayoutField& operator=(const s3LayoutField& other) { return *this = other.m_value; }
    s3LayoutField& operator=(const T& value)
    {
        if (!(m_value == value)) {
            m_value = value;
            s3NoteLayoutChange();
        }
        return *this;
    }
    operator const T&() const { return m_value; }
    const T& get() const { return m_value; }
    // For a field that holds a pointer.
    T operator->() const { return m_value; }

private:
    T m_value;
};

// The same for a size or margins: read as one, changed only as a whole.
template <class T>
class s3LayoutValue : public T
{
public:
    s3LayoutValue(const T& value = T()) : T(value) {}
    s3LayoutValue(const s3LayoutValue&) = default;
    s3LayoutValue& operator=(const s3LayoutValue& other) { return *this = static_cast<const T&>(other); }
    s3LayoutValue& operator=(const T& value)
    {
        if (get() != value) {
            static_cast<T&>(*this) = value;
            s3NoteLayoutChange();
        }
        return *this;
    }
    const T& get() const { return *this; }

private:
    using T::operator+=;
    using T::operator-=;
    using T::operator*=;
    using T::operator/=;
};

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
    enum Align { Begin,
                 Center,
                 End,
                 Fill };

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
    s3LayoutField<bool> spanToRightEdge = false; // HSPAN RIGHT
    // size wishes
    int widthHint = -1; // pixels; -1 = none
    int heightHint = -1;
    s3LayoutField<Align> hAlign = Begin;
    s3LayoutField<Align> vAlign = Center;
    s3LayoutField<bool> grabH = false;
    s3LayoutField<bool> grabV = false;
    // The widget scrolls its content: where the container is too small, its
    // cell gives up space first (down to nothing) instead of overflowing.
    s3LayoutField<bool> shrinks = false;
    // A native window's menu strip, tool bar or status line: its row reaches
    // the window's edges past the grid's margins, as the Qt window's parts do.
    s3LayoutField<bool> edgeToEdge = false;
    s3LayoutValue<QMargins> margins; // left = HINDENT, top = VINDENT
    // state
    s3LayoutField<bool> exclude = false; // excludeFromGridLayout
    s3LayoutField<bool> hidden = false;  // stashed: not laid out, takes no space
    bool invisible = false;              // INVISIBLE: not shown, keeps its cell
    s3LayoutField<bool> stashed = false; // hidden by its SCOPE
    s3String scope;
    // The field's two help texts (HELP, HELPCUST): what field help asks the server about.
    s3String help;
    s3String helpCust;
    s3LayoutValue<QSize> layoutSize{QSize(-1, -1)};
    s3LayoutValue<QSize> cachedFor{QSize(-1, -1)};
    s3LayoutValue<QSize> cachedSize{QSize(-1, -1)};
    s3LayoutField<s3IWidget*> linked = nullptr;
    s3LayoutField<int> linkMode = 0; // 0: linked widget at the right end of the cell; 1: at the left

    void resetCache()
    {
        cachedFor = QSize(-1, -1);
        cachedSize = QSize(-1, -1);
    }
};
