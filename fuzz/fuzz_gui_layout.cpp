// Layout scanner and parser over arbitrary bytes. The first byte picks what is
// read: a whole layout, a pane, tree items, or a value that must come back
// unchanged through addQuoted and the scanner without adding a statement.
#include "layout/maskparser.h"
#include "layout/s3layouttext.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

bool allowedEverywhere(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 32 && u != 0 && u != 9 && u != 10 && u != 11 && u != 13 && u != 16 && u != 19 && u != 24 &&
            u != 31)
            return false;
    }
    return true;
}

void checkRoundTrip(const QString& value)
{
    s3LayoutText text;
    text.add(QStringLiteral("DIALOG;\nSTATIC")).addQuoted(QStringLiteral("TEXT"), value).endStatement();
    text.add(QStringLiteral("STATIC TEXT \"${1}\";\n${2}END\n"));
    s3LayoutText spliced;
    spliced.add(QStringLiteral("STATIC")).addQuoted(QStringLiteral("TEXT"), value).endStatement();

    maskParser parser(text, false);
    parser.setVariables({value, spliced});
    s3LayoutElement document;
    const bool ok = parser.readLayout(document);
    if (!allowedEverywhere(value))
        return; // the scanner refuses such values; it must only not crash
    if (!ok || document.children.size() != 1 || document.children[0].children.size() != 3)
        std::abort();
    for (const s3LayoutElement& e : document.children[0].children) {
        if (e.text(s3LayoutAttr::TEXT) != value)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QString text = s3LayoutSource::decode(bytes, s3LayoutSource::Latin1);
    if (mode == 3) {
        checkRoundTrip(text);
        return 0;
    }
    maskParser parser(text, false);
    parser.setVariables({QStringLiteral("x\"y"), QStringLiteral(" COLOR 1 2 3"),
                         QStringLiteral("ITEM TEXT \"a\";ITEM TEXT \"b\";"), QStringLiteral("${1}")});
    s3LayoutElement target(mode == 1 ? s3LayoutKind::Pane : mode == 2 ? s3LayoutKind::Tree : s3LayoutKind::Document);
    const bool ok = mode == 0 ? parser.readLayout(target) : mode == 1 ? parser.readPane(target)
                                                                      : parser.readTreeItems(target);
    if (ok == parser.hasError())
        std::abort();
    if (!ok && !target.children.empty())
        std::abort(); // a failed read never leaves a half-built tree
    if (ok)
        (void)target.dump(true);
    return 0;
}
