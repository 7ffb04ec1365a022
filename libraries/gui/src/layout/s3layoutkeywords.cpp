/*
 * Turns layout keywords into enum values and back, and gives the value shape of an attribute. The
 * arrays expand from the same macro lists as the enums, so an enum value is also its array index.
 * Lookups by text use hash tables filled from the name arrays on first call.
 */
#include "layout/s3layoutkeywords.h"

#include <QHash>

namespace {

#define S3_WORD_NAME(name) #name,
// The leading empty entry stands for None, which the list lacks; without it the names would be off
// by one.
const char* const kWordNames[] = {"", S3_LAYOUT_WORDS(S3_WORD_NAME)};
#undef S3_WORD_NAME

#define S3_ATTR_NAME(name, shape) #name,
const char* const kAttrNames[] = {"", S3_LAYOUT_ATTRIBUTES(S3_ATTR_NAME)};
#undef S3_ATTR_NAME

#define S3_ATTR_SHAPE(name, shape) s3LayoutShape::shape,
const s3LayoutShape kAttrShapes[] = {s3LayoutShape::Flag, S3_LAYOUT_ATTRIBUTES(S3_ATTR_SHAPE)};
#undef S3_ATTR_SHAPE

template <typename Enum, size_t N>
QHash<QString, Enum> makeTable(const char* const (&names)[N])
{
    QHash<QString, Enum> table;
    table.reserve(int(N));
    // Starts at 1 so that the empty string of None does not become a key.
    for (size_t i = 1; i < N; ++i)
        table.insert(QString::fromLatin1(names[i]), Enum(i));
    return table;
}

} // namespace

s3LayoutWord s3LayoutKeywords::word(const QString& upperText)
{
    static const QHash<QString, s3LayoutWord> table = makeTable<s3LayoutWord>(kWordNames);
    return table.value(upperText, s3LayoutWord::None);
}

s3LayoutAttr s3LayoutKeywords::attribute(const QString& upperText)
{
    static const QHash<QString, s3LayoutAttr> table = makeTable<s3LayoutAttr>(kAttrNames);
    return table.value(upperText, s3LayoutAttr::None);
}

s3LayoutShape s3LayoutKeywords::shape(s3LayoutAttr attr)
{
    const auto i = size_t(attr);
    return i < sizeof(kAttrShapes) / sizeof(kAttrShapes[0]) ? kAttrShapes[i] : s3LayoutShape::Flag;
}

const char* s3LayoutKeywords::name(s3LayoutWord word)
{
    const auto i = size_t(word);
    return i < sizeof(kWordNames) / sizeof(kWordNames[0]) ? kWordNames[i] : "";
}

const char* s3LayoutKeywords::name(s3LayoutAttr attr)
{
    const auto i = size_t(attr);
    // Count lies one past the last name and gives an empty string.
    return i < sizeof(kAttrNames) / sizeof(kAttrNames[0]) ? kAttrNames[i] : "";
}
