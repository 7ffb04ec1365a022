/*
 * Answers queries about one node of a parsed layout tree and prints the tree as indented text.
 * Single-value lookups go through find(), so text(), number() and the callers built on them agree
 * on which of several repeated attributes counts, while texts() walks the whole list. Counting and
 * dumping recurse through the children. The methods are const and leave the tree as it is.
 */
#include "layout/s3layoutelement.h"

#include <QStringList>

namespace {
#define S3_KIND_NAME(name) #name,
// Expanded from the same list as the enum, so a kind's value is its index here.
const char* const kKindNames[] = {S3_LAYOUT_KINDS(S3_KIND_NAME)};
#undef S3_KIND_NAME
} // namespace

const char* s3LayoutKindName(s3LayoutKind kind)
{
    const auto i = size_t(kind);
    return i < sizeof(kKindNames) / sizeof(kKindNames[0]) ? kKindNames[i] : "";
}

const s3LayoutAttribute* s3LayoutElement::find(s3LayoutAttr attr) const
{
    // Searching from the back makes the last occurrence win. The result points into the vector, so
    // adding attributes can invalidate it.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        if (it->attr == attr)
            return &*it;
    }
    return nullptr;
}

s3String s3LayoutElement::text(s3LayoutAttr attr) const
{
    const s3LayoutAttribute* a = find(attr);
    if (!a)
        return s3String();
    // A numeric value is given as text, first number only: DIM 40 10 yields "40". A flag yields
    // its empty text, so use has() to tell it from an absent one.
    if (a->valueKind == s3LayoutAttribute::Numbers && a->count > 0)
        return s3String::number(a->numbers[0]);
    return a->text;
}

int s3LayoutElement::number(s3LayoutAttr attr, int fallback) const
{
    const s3LayoutAttribute* a = find(attr);
    return a && a->valueKind == s3LayoutAttribute::Numbers && a->count > 0 ? a->numbers[0]
                                                                           : fallback;
}

QStringList s3LayoutElement::texts(s3LayoutAttr attr) const
{
    QStringList list;
    for (const s3LayoutAttribute& a : attributes) {
        if (a.attr == attr)
            list.append(a.text);
    }
    return list;
}

bool s3LayoutElement::isContainer() const
{
    switch (kind) {
    case s3LayoutKind::FrameDialog:
    case s3LayoutKind::FrameMain:
    case s3LayoutKind::Pane:
    case s3LayoutKind::SplitV:
    case s3LayoutKind::SplitH:
    case s3LayoutKind::Page:
        return true;
    default:
        return false;
    }
}

int s3LayoutElement::gridColumns() const
{
    // The bounds also cover odd input: absent or 0 gives 1 column, 5000 gives 1000.
    return qBound(1, number(s3LayoutAttr::GRID_LAYOUT, 1), kMaxGridColumns);
}

int s3LayoutElement::countElements() const
{
    // Starts at 1 for the element itself, so a Document root is counted too.
    int n = 1;
    for (const s3LayoutElement& child : children)
        n += child.countElements();
    return n;
}

s3String s3LayoutElement::dump(bool withAttributes) const
{
    QString out;
    // A Document gets no line of its own; its children start at depth 0.
    if (kind == s3LayoutKind::Document) {
        for (const s3LayoutElement& child : children)
            child.dumpInto(out, 0, withAttributes);
    } else {
        dumpInto(out, 0, withAttributes);
    }
    return out;
}

void s3LayoutElement::dumpInto(QString& out, int depth, bool withAttributes) const
{
    out += QString(2 * depth, QLatin1Char(' '));
    out += QLatin1String(s3LayoutKindName(kind));
    const s3String n = name();
    if (!n.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(n);
    // Row 2, column 0, span 3 prints as "@2,0+3"; a span of 1 is left out.
    if (row >= 0) {
        out += QStringLiteral(" @%1,%2").arg(row).arg(gridColumn);
        if (span > 1)
            out += QStringLiteral("+%1").arg(span);
    }
    if (withAttributes) {
        for (const s3LayoutAttribute& a : attributes) {
            // The name already stands after the kind.
            if (a.attr == s3LayoutAttr::NAME)
                continue;
            out += QLatin1Char(' ');
            out += QLatin1String(s3LayoutKeywords::name(a.attr));
            switch (a.valueKind) {
            case s3LayoutAttribute::NoValue:
                break;
            case s3LayoutAttribute::Numbers:
                // The first number follows "=", later ones a comma, as in DIM=40,10.
                for (int i = 0; i < a.count; ++i)
                    out += (i ? QStringLiteral(",") : QStringLiteral("=")) + QString::number(a.numbers[i]);
                break;
            case s3LayoutAttribute::Word:
                out += QLatin1Char('=') + a.text;
                break;
            case s3LayoutAttribute::Text:
                out += QStringLiteral("=\"%1\"").arg(a.text);
                break;
            }
        }
    }
    out += QLatin1Char('\n');
    for (const s3LayoutElement& child : children)
        child.dumpInto(out, depth + 1, withAttributes);
}
