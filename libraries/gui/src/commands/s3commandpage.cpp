/*
 * Turns the text of a command page into a tree of items and back. Reading runs from text, bytes or
 * a file through a maskParser into a layout element tree, which is then copied into plain items;
 * the caller's page changes only at the very end. Writing walks the items to text, and from there
 * to bytes and a file. Both directions recurse into the children, so folders may nest.
 */
#include "commands/s3commandpage.h"

#include "layout/maskparser.h"
#include "layout/s3layoutelement.h"
#include "layout/s3layouttext.h"

#include <QFile>
#include <QSaveFile>

namespace {

using A = s3LayoutAttr;
using K = s3LayoutKind;

// The title is passed as null for the levels below, so only a title at the top counts; of several
// there, the last wins. Elements of other kinds are dropped together with what they contain.
void collect(const s3LayoutElement& element, QVector<s3CommandItem>& into, s3String* title)
{
    for (const s3LayoutElement& c : element.children) {
        if (c.kind == K::Title) {
            if (title)
                *title = c.text(A::TEXT);
            continue;
        }
        if (c.kind != K::TreeNode && c.kind != K::TreeItem)
            continue;
        s3CommandItem item;
        item.isNode = c.kind == K::TreeNode;
        item.text = c.text(A::TEXT);
        // A folder carries no command: a DATA on it is neither kept nor written back.
        if (!item.isNode)
            item.data = c.text(A::DATA);
        item.help = c.text(A::HELP);
        item.helpCust = c.text(A::HELPCUST);
        collect(c, item.children, nullptr);
        into.append(item);
    }
}

int countCommands(const QVector<s3CommandItem>& items)
{
    // A folder counts as the sum of its content, so an empty folder adds 0.
    int n = 0;
    for (const s3CommandItem& item : items)
        n += item.isNode ? countCommands(item.children) : 1;
    return n;
}

void writeItems(const QVector<s3CommandItem>& items, int depth, s3LayoutText& out)
{
    const QString indent(depth * 3, QLatin1Char(' '));
    for (const s3CommandItem& item : items) {
        out.add(indent).add(item.isNode ? QStringLiteral("TREENODE") : QStringLiteral("ITEM"));
        out.addQuoted(QStringLiteral("TEXT"), item.text);
        if (!item.isNode)
            out.addQuoted(QStringLiteral("DATA"), item.data);
        if (!item.help.isEmpty())
            out.addQuoted(QStringLiteral("HELP"), item.help);
        if (!item.helpCust.isEmpty())
            out.addQuoted(QStringLiteral("HELPCUST"), item.helpCust);
        out.add(QStringLiteral(";\n"));
        // A command at depth 1 is indented by three blanks, while the END of its folder stands at
        // the folder's own depth 0. An empty folder gets its END too.
        if (item.isNode) {
            writeItems(item.children, depth + 1, out);
            out.add(indent).add(QStringLiteral("END\n"));
        }
    }
}

bool parse(maskParser& parser, s3CommandPage& page, s3String& error)
{
    if (parser.fileError()) {
        error = parser.errorText();
        return false;
    }
    s3LayoutElement tree(K::Tree);
    // Input that is already at its end is no error: it gives an empty page.
    if (!parser.atEnd() && !parser.readTreeItems(tree)) {
        error = parser.errorText();
        return false;
    }
    page = s3CommandPageFromElement(tree);
    error.clear();
    return true;
}

} // namespace

bool s3CommandItem::operator==(const s3CommandItem& o) const
{
    return text == o.text && data == o.data && help == o.help && helpCust == o.helpCust && isNode == o.isNode &&
           children == o.children;
}

int s3CommandPage::commandCount() const { return countCommands(items); }

s3CommandPage s3CommandPageFromElement(const s3LayoutElement& tree)
{
    s3CommandPage page;
    collect(tree, page.items, &page.title);
    return page;
}

bool s3ParseCommandPage(const s3String& text, s3CommandPage& page, s3String& error)
{
    maskParser parser(s3LayoutSource::fromText(text));
    return parse(parser, page, error);
}

bool s3ParseCommandPageBytes(const QByteArray& bytes, s3CommandPage& page, s3String& error)
{
    return s3ParseCommandPage(s3LayoutSource::decode(bytes, s3LayoutSource::ServerCharset), page, error);
}

bool s3ReadCommandPageFile(const s3String& path, s3CommandPage& page, s3String& error)
{
    maskParser parser(s3LayoutSource::load(path, s3LayoutSource::ServerCharset));
    if (parse(parser, page, error))
        return true;
    if (!parser.fileError()) {
        // QFile::copy does not overwrite, so the copy of an earlier failure has to go first.
        QFile::remove(path + s3Literal(".err"));
        QFile::copy(path, path + s3Literal(".err"));
    }
    return false;
}

s3String s3CommandPageText(const s3CommandPage& page)
{
    s3LayoutText out;
    if (!page.title.isEmpty())
        out.add(QStringLiteral("TITLE")).addQuoted(QStringLiteral("TEXT"), page.title).add(QStringLiteral(";\n"));
    writeItems(page.items, 0, out);
    return out;
}

QByteArray s3CommandPageBytes(const s3CommandPage& page)
{
    const s3String text = s3CommandPageText(page);
    QByteArray bytes("\xff\xfe", 2);
    bytes.reserve(2 + text.size() * 2);
    // Low byte first: "A" (U+0041) becomes 41 00. A character beyond U+FFFF is two QChar
    // surrogates, which are written one after the other.
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool s3WriteCommandPageFile(const s3String& path, const s3CommandPage& page, s3String& error)
{
    QSaveFile file(path);
    const QByteArray bytes = s3CommandPageBytes(page);
    // The checks run left to right: after a short write commit is not called, and QSaveFile then
    // drops its temporary file and leaves the old page in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = s3Literal("%1: %2").arg(path, file.errorString());
        return false;
    }
    error.clear();
    return true;
}
