#pragma once

// A command page as its file holds it: an optional title and a tree of folders
// and commands. Pages come from the server and from shared work-group folders,
// so a file that does not read completely is refused whole, and a page is
// written to a temporary file that replaces the old one only once complete.
#include <core/s3string.h>

#include <QByteArray>
#include <QVector>

class s3LayoutElement;

struct s3CommandItem
{
    s3String text;
    // The command; empty for folders.
    s3String data;
    s3String help;
    s3String helpCust;
    bool isNode = false;
    QVector<s3CommandItem> children;

    bool operator==(const s3CommandItem& other) const;
    bool operator!=(const s3CommandItem& other) const { return !(*this == other); }
};

struct s3CommandPage
{
    s3String title;
    QVector<s3CommandItem> items;

    bool operator==(const s3CommandPage& other) const { return title == other.title && items == other.items; }
    // Commands (not folders) at any depth.
    int commandCount() const;
};

// Reads page text; false with "line, column: reason" and the page untouched
// when any statement does not read.
bool s3ParseCommandPage(const s3String& text, s3CommandPage& page, s3String& error);
// The same over a file's bytes (a byte-order mark decides the encoding).
bool s3ParseCommandPageBytes(const QByteArray& bytes, s3CommandPage& page, s3String& error);
// Reads a file; a file that does not parse leaves its text beside it as
// "<file>.err" for the administrator.
bool s3ReadCommandPageFile(const s3String& path, s3CommandPage& page, s3String& error);
// The items of a parsed tree (TITLE, TREENODE, ITEM).
s3CommandPage s3CommandPageFromElement(const s3LayoutElement& tree);

// UTF-16LE with a byte-order mark, one statement a line ending in ";" and a
// line feed, folder content indented by three blanks and closed by "END".
QByteArray s3CommandPageBytes(const s3CommandPage& page);
s3String s3CommandPageText(const s3CommandPage& page);
// Writes through a temporary file and a rename; false with the reason.
bool s3WriteCommandPageFile(const s3String& path, const s3CommandPage& page, s3String& error);
