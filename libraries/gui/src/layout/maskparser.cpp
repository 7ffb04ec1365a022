/*
 * Turns layout text into a tree of s3LayoutElement by recursive descent. The scanner delivers
 * tokens; for each statement the reader looks up the keyword, checks it against the block's
 * context, reads its attributes, gives it a grid cell where it takes one, and then descends into
 * its content if the word opens a block. read() drives this on a staging element and moves the
 * children to the caller's target only after the whole text was read. The first error stops the
 * read, while warnings are collected and reading goes on.
 */
#include "layout/maskparser.h"
#include "event/s3func.h"

#include "layout/s3layoutscanner.h"

#include <QSet>

namespace {

// Tested once per row of a span, so a row begun below the limit is still entered whole and the set
// can end slightly above it.
constexpr int kMaxOccupiedCells = 65536;

// What a block may hold.
enum class Context { Document,
                     Frame,
                     Grid,
                     NoteBook,
                     ListBox,
                     Table,
                     Tree,
                     TreeItems,
                     Menu,
                     ToolBar };

// These words are shared by frames, grids, tables and tool bars: a word added here becomes allowed
// in all four.
bool isControlWord(s3LayoutWord w)
{
    switch (w) {
    case s3LayoutWord::STATIC:
    case s3LayoutWord::MESSAGETEXT:
    case s3LayoutWord::EDIT:
    case s3LayoutWord::EDITOR:
    case s3LayoutWord::BUTTON:
    case s3LayoutWord::COLORBUTTON:
    case s3LayoutWord::DOCBUTTON:
    case s3LayoutWord::LINKBUTTON:
    case s3LayoutWord::CHECKBOX:
    case s3LayoutWord::COMBOBOX:
    case s3LayoutWord::GROUPLINE:
    case s3LayoutWord::IMAGE:
    case s3LayoutWord::IMAGE_ANIMATED:
    case s3LayoutWord::PROGRESSBAR:
    case s3LayoutWord::GRIDSPACE:
    case s3LayoutWord::BROWSER:
    case s3LayoutWord::CHART:
    case s3LayoutWord::CALENDAR:
        return true;
    default:
        return false;
    }
}

// The controls plus the blocks that sit in a grid cell. takesCell() uses the same answer, so a
// word added here is also placed in the grid.
bool isElementWord(s3LayoutWord w)
{
    switch (w) {
    case s3LayoutWord::PANE:
    case s3LayoutWord::SPLIT_V:
    case s3LayoutWord::SPLIT_H:
    case s3LayoutWord::NOTEBOOK:
    case s3LayoutWord::LISTBOX:
    case s3LayoutWord::TABLE:
    case s3LayoutWord::TREE:
        return true;
    default:
        return isControlWord(w);
    }
}

// END and NEWLINE are not listed because readBlockContent() deals with them before it asks here. A
// MENU inside a MENU and a TREENODE inside a TREENODE are how submenus and deeper tree levels
// arise.
bool allowed(Context ctx, s3LayoutWord w)
{
    switch (ctx) {
    case Context::Document:
        return w == s3LayoutWord::DIALOG || w == s3LayoutWord::FRAME;
    case Context::Frame:
        return w == s3LayoutWord::MENU || w == s3LayoutWord::TOOLBAR ||
               w == s3LayoutWord::STATUSLINE || isElementWord(w);
    case Context::Grid:
        return isElementWord(w);
    case Context::NoteBook:
        return w == s3LayoutWord::PAGE;
    case Context::ListBox:
        return w == s3LayoutWord::COLUMN || w == s3LayoutWord::ITEM;
    case Context::Table:
        return isControlWord(w);
    case Context::Tree:
        return w == s3LayoutWord::COLUMN || w == s3LayoutWord::TITLE ||
               w == s3LayoutWord::TREENODE || w == s3LayoutWord::ITEM;
    // Unlike the tree itself, a node takes no COLUMN: columns belong to the tree as a whole.
    case Context::TreeItems:
        return w == s3LayoutWord::TITLE || w == s3LayoutWord::TREENODE || w == s3LayoutWord::ITEM;
    case Context::Menu:
        return w == s3LayoutWord::MENU || w == s3LayoutWord::ITEM || w == s3LayoutWord::HBREAK;
    case Context::ToolBar:
        return w == s3LayoutWord::TOOLBUTTON || w == s3LayoutWord::TOOLBUTTONSEP ||
               w == s3LayoutWord::TOOLLOGO || isControlWord(w);
    }
    return false;
}

// Wording for error messages only; it must be kept in step with allowed() by hand, as nothing ties
// the two together.
const char* expectedIn(Context ctx)
{
    switch (ctx) {
    case Context::Document:
        return "DIALOG or FRAME";
    case Context::Frame:
        return "an element, MENU, TOOLBAR, STATUSLINE or END";
    case Context::Grid:
        return "an element, NEWLINE or END";
    case Context::NoteBook:
        return "PAGE or END";
    case Context::ListBox:
        return "COLUMN, ITEM or END";
    case Context::Table:
        return "a column control, NEWLINE or END";
    case Context::Tree:
        return "COLUMN, TITLE, TREENODE, ITEM or END";
    case Context::TreeItems:
        return "TITLE, TREENODE, ITEM or END";
    case Context::Menu:
        return "MENU, ITEM, HBREAK or END";
    case Context::ToolBar:
        return "TOOLBUTTON, TOOLBUTTONSEP, TOOLLOGO, a control or END";
    }
    return "";
}

// The context of a block's content; Document means the word opens no block.
Context blockContext(s3LayoutWord w)
{
    switch (w) {
    case s3LayoutWord::DIALOG:
    case s3LayoutWord::FRAME:
        return Context::Frame;
    case s3LayoutWord::PANE:
    case s3LayoutWord::SPLIT_V:
    case s3LayoutWord::SPLIT_H:
    case s3LayoutWord::PAGE:
        return Context::Grid;
    case s3LayoutWord::NOTEBOOK:
        return Context::NoteBook;
    case s3LayoutWord::LISTBOX:
        return Context::ListBox;
    case s3LayoutWord::TABLE:
        return Context::Table;
    case s3LayoutWord::TREE:
        return Context::Tree;
    case s3LayoutWord::TREENODE:
        return Context::TreeItems;
    case s3LayoutWord::MENU:
        return Context::Menu;
    case s3LayoutWord::TOOLBAR:
        return Context::ToolBar;
    default:
        return Context::Document;
    }
}

// One word can mean different kinds depending on the block around it, so the context decides
// together with the word.
s3LayoutKind kindOf(s3LayoutWord w, Context ctx)
{
    using W = s3LayoutWord;
    using K = s3LayoutKind;
    // Must come before the general switch: in a table EDIT is a ColumnEdit, and the switch below
    // would make it a plain Edit. Controls without a column kind of their own, such as STATIC,
    // become ColumnOther.
    if (ctx == Context::Table) {
        switch (w) {
        case W::EDIT: return K::ColumnEdit;
        case W::BUTTON: return K::ColumnButton;
        case W::CHECKBOX: return K::ColumnCheckBox;
        case W::COMBOBOX: return K::ColumnComboBox;
        case W::IMAGE: return K::ColumnImage;
        default: return K::ColumnOther;
        }
    }
    switch (w) {
    case W::DIALOG: return K::FrameDialog;
    case W::FRAME: return K::FrameMain;
    case W::PANE: return K::Pane;
    case W::SPLIT_V: return K::SplitV;
    case W::SPLIT_H: return K::SplitH;
    case W::NOTEBOOK: return K::NoteBook;
    case W::PAGE: return K::Page;
    case W::GRIDSPACE: return K::GridSpace;
    case W::STATIC: return K::Static;
    case W::MESSAGETEXT: return K::MessageText;
    case W::EDIT: return K::Edit;
    case W::EDITOR: return K::Editor;
    case W::BUTTON: return K::Button;
    case W::COLORBUTTON: return K::ColorButton;
    case W::DOCBUTTON: return K::DocButton;
    case W::LINKBUTTON: return K::LinkButton;
    case W::CHECKBOX: return K::CheckBox;
    case W::COMBOBOX: return K::ComboBox;
    case W::GROUPLINE: return K::GroupLine;
    case W::IMAGE: return K::Image;
    case W::IMAGE_ANIMATED: return K::ImageAnimated;
    case W::PROGRESSBAR: return K::ProgressBar;
    case W::BROWSER: return K::Browser;
    case W::CHART: return K::Chart;
    case W::CALENDAR: return K::Calendar;
    case W::LISTBOX: return K::ListBox;
    case W::TABLE: return K::Table;
    case W::TREE: return K::Tree;
    case W::MENU: return K::Menu;
    case W::HBREAK: return K::HBreak;
    case W::TOOLBAR: return K::ToolBar;
    case W::TOOLBUTTON: return K::ToolButton;
    case W::TOOLBUTTONSEP: return K::ToolButtonSep;
    case W::TOOLLOGO: return K::ToolLogo;
    case W::STATUSLINE: return K::StatusLine;
    case W::TITLE: return K::Title;
    case W::TREENODE: return K::TreeNode;
    // allowed() lets COLUMN through in list boxes and trees only, so whatever is not a list box is
    // a tree.
    case W::COLUMN: return ctx == Context::ListBox ? K::ListColumn : K::TreeColumn;
    case W::ITEM:
        // Of the four contexts that allow ITEM, the two left over, Tree and TreeItems, both give a
        // TreeItem.
        return ctx == Context::Menu ? K::MenuItem : ctx == Context::ListBox ? K::ListItem
                                                                            : K::TreeItem;
    // Every word that allowed() accepts has its case above, so an element read from text does not
    // end here.
    default: return K::Document;
    }
}

// Window parts sit outside the grid of their frame.
bool takesCell(s3LayoutWord w)
{
    return isElementWord(w);
}

// Names a token for an error message.
QString describe(const s3LayoutToken& t)
{
    switch (t.kind) {
    case s3LayoutToken::EndOfInput:
        return QStringLiteral("end of text");
    case s3LayoutToken::Word:
        return QStringLiteral("'%1'").arg(t.text);
    case s3LayoutToken::Number:
        return QStringLiteral("number %1").arg(t.number);
    case s3LayoutToken::String: {
        // Long strings are cut and line breaks become blanks, so that the message stays short and
        // on one line: of a string of 30 characters the first 24 are shown, followed by "...".
        QString shown = t.text.left(24);
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return QStringLiteral("string \"%1%2\"").arg(shown, t.text.size() > 24 ? QStringLiteral("...") : QString());
    }
    case s3LayoutToken::Semicolon:
        return QStringLiteral("';'");
    case s3LayoutToken::Error:
        return t.text;
    }
    return QString();
}

// The comparison is exact, and an empty list matches nothing, which the colour values rely on.
bool isOneOf(const QString& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == QLatin1String(w))
            return true;
    }
    return false;
}

} // namespace

// One read: the recursive descent over the scanner's tokens.
class maskParser::Reader
{
public:
    // The reader lives for one read and borrows the scanner, which belongs to the parser and stays
    // where this reader left it.
    explicit Reader(s3LayoutScanner& scanner) : m_scanner(scanner) {}

    bool readBlockContent(s3LayoutElement& block, Context ctx, int depth, bool topLevel);

    s3String error;
    int errorLine = 0;
    int errorColumn = 0;
    s3LayoutWarnings warnings;

private:
    struct Grid
    {
        QSet<quint64> occupied; // cells below a VSPAN
    };

    bool fail(const s3LayoutToken& at, const QString& message);
    bool readAttributes(s3LayoutElement& element);
    bool readValues(s3LayoutAttribute& attribute, const QString& keyword);
    bool expectNumber(s3LayoutAttribute& a, const QString& keyword);
    void place(s3LayoutElement& block, s3LayoutElement& child, Grid& grid);

    s3LayoutScanner& m_scanner;
};

// Keeps the first error and ignores later ones, so the message names the place where reading went
// wrong. It returns false in every case, which lets callers write "return fail(...)".
bool maskParser::Reader::fail(const s3LayoutToken& at, const QString& message)
{
    if (error.isEmpty()) {
        errorLine = at.line;
        errorColumn = at.column;
        error = QStringLiteral("line %1, column %2: %3").arg(at.line).arg(at.column).arg(message);
    }
    return false;
}

// Reads statements until the block ends; the block's own keyword and attributes have been read by
// then. A nested block ends with END, the top level with the end of the text, and each of the two
// is an error in the other's place.
bool maskParser::Reader::readBlockContent(s3LayoutElement& block, Context ctx, int depth, bool topLevel)
{
    // Cells taken by row spans are known for this one call, whereas the row and column cursor
    // lives in the block element.
    Grid grid;
    for (;;) {
        s3LayoutToken t = m_scanner.next();
        switch (t.kind) {
        case s3LayoutToken::Error:
            return fail(t, t.text);
        case s3LayoutToken::EndOfInput:
            if (topLevel)
                return true;
            return fail(t, QStringLiteral("missing END for %1 opened in line %2")
                               .arg(QLatin1String(s3LayoutKeywords::name(block.word)))
                               .arg(block.line));
        case s3LayoutToken::Semicolon:
            continue; // an empty statement
        case s3LayoutToken::Number:
        case s3LayoutToken::String:
            return fail(t, QStringLiteral("expected %1, found %2").arg(QLatin1String(expectedIn(ctx)), describe(t)));
        case s3LayoutToken::Word:
            break;
        }

        const s3LayoutWord w = s3LayoutKeywords::word(t.text);
        if (w == s3LayoutWord::None)
            return fail(t, QStringLiteral("unknown keyword '%1'; expected %2").arg(t.text, QLatin1String(expectedIn(ctx))));
        if (w == s3LayoutWord::END) {
            if (topLevel)
                return fail(t, QStringLiteral("END without open block"));
            // The semicolon after END is optional; it is swallowed here so that it does not count
            // as a statement of the outer block.
            if (m_scanner.peek().kind == s3LayoutToken::Semicolon)
                m_scanner.next();
            return true;
        }
        if (w == s3LayoutWord::NEWLINE) {
            if (ctx != Context::Frame && ctx != Context::Grid && ctx != Context::Table)
                return fail(t, QStringLiteral("NEWLINE is not allowed here; expected %1").arg(QLatin1String(expectedIn(ctx))));
            const s3LayoutToken semi = m_scanner.next();
            if (semi.kind == s3LayoutToken::Error)
                return fail(semi, semi.text);
            if (semi.kind != s3LayoutToken::Semicolon)
                return fail(semi, QStringLiteral("expected ';' after NEWLINE, found %1").arg(describe(semi)));
            // place() leaves a full row's cursor behind the last column and wraps only for the
            // next element. So with 2 columns, two elements and then NEWLINE lead to row 1, not
            // row 2, while a second NEWLINE leaves an empty row.
            ++block.cursorRow;
            block.cursorColumn = 0;
            continue;
        }
        if (!allowed(ctx, w))
            return fail(t, QStringLiteral("%1 is not allowed here; expected %2").arg(t.text, QLatin1String(expectedIn(ctx))));

        s3LayoutElement element(kindOf(w, ctx), t.line, t.column);
        // Set before the attributes are read, because the message for a missing semicolon names
        // the element by its word.
        element.word = w;
        if (!readAttributes(element))
            return false;
        // Placing needs HSPAN and VSPAN, so it comes after the attributes. Menus, tool bars and
        // status lines take no cell and leave the cursor alone.
        if (block.isContainer() && takesCell(w))
            place(block, element, grid);
        const Context inner = blockContext(w);
        if (inner != Context::Document) {
            // The depth limit keeps deeply nested text from exhausting the stack, since each level
            // is one more recursive call. The top level is depth 0, the content of a DIALOG depth
            // 1.
            if (depth + 1 > maskParser::kMaxDepth)
                return fail(t, QStringLiteral("blocks nested deeper than %1").arg(maskParser::kMaxDepth));
            if (!readBlockContent(element, inner, depth + 1, false))
                return false;
        }
        // Added only once its content is complete; after an error inside it the element never
        // reaches the block.
        block.children.push_back(std::move(element));
    }
}

// Reads the attributes up to and including the semicolon that ends the statement.
bool maskParser::Reader::readAttributes(s3LayoutElement& element)
{
    element.attributes.reserve(6);
    for (;;) {
        const s3LayoutToken t = m_scanner.next();
        switch (t.kind) {
        case s3LayoutToken::Semicolon:
            return true;
        case s3LayoutToken::Error:
            return fail(t, t.text);
        case s3LayoutToken::EndOfInput:
            return fail(t, QStringLiteral("expected ';' to end %1 of line %2, found end of text")
                               .arg(QLatin1String(s3LayoutKeywords::name(element.word)))
                               .arg(element.line));
        case s3LayoutToken::Number:
        case s3LayoutToken::String:
            return fail(t, QStringLiteral("expected an attribute or ';', found %1").arg(describe(t)));
        case s3LayoutToken::Word:
            break;
        }
        const s3LayoutAttr attr = s3LayoutKeywords::attribute(t.text);
        if (attr == s3LayoutAttr::None) {
            // A layout keyword at this point means that the semicolon was forgotten: BUTTON
            // followed by EDIT is reported as "expected ';' before 'EDIT'" instead of being
            // skipped as an unknown attribute.
            if (s3LayoutKeywords::word(t.text) != s3LayoutWord::None)
                return fail(t, QStringLiteral("expected ';' before '%1'").arg(t.text));
            // Layouts from newer servers may carry attributes this client does not
            // know: skip the word with the numbers and strings that follow it.
            warnings.add(QStringLiteral("line %1, column %2: unknown attribute '%3' skipped")
                             .arg(t.line)
                             .arg(t.column)
                             .arg(t.text));
            // Stops at the first token that is neither number nor string. After an unknown word
            // with 3 and "x" behind it, both values are dropped and the next word is read as an
            // attribute again; a word meant as a value is therefore looked up as an attribute too.
            while (m_scanner.peek().kind == s3LayoutToken::Number ||
                   m_scanner.peek().kind == s3LayoutToken::String)
                m_scanner.next();
            continue;
        }
        s3LayoutAttribute a;
        a.attr = attr;
        if (!readValues(a, t.text))
            return false;
        const bool gridNumber = attr == s3LayoutAttr::GRID_LAYOUT || attr == s3LayoutAttr::HSPAN ||
                                attr == s3LayoutAttr::VSPAN;
        // The value kind is checked first, as a span can also be a word. The warning does not
        // change the stored number; for HSPAN and VSPAN it is place() that raises it to 1.
        if (gridNumber && a.valueKind == s3LayoutAttribute::Numbers && a.numbers[0] < 0)
            warnings.add(QStringLiteral("line %1, column %2: negative %3 %4 taken as 1")
                             .arg(t.line)
                             .arg(t.column)
                             .arg(t.text)
                             .arg(a.numbers[0]));
        // Attributes are kept in the order of the text, and a repeated one is appended, not merged
        // with the first.
        element.attributes.push_back(std::move(a));
    }
}

// Appends one number to the attribute, so that calls in a row fill numbers from the front: the
// values 10 20 give numbers 10 and 20 with a count of 2. A colour makes the most calls, three for
// one attribute.
bool maskParser::Reader::expectNumber(s3LayoutAttribute& a, const QString& keyword)
{
    const s3LayoutToken v = m_scanner.next();
    if (v.kind == s3LayoutToken::Error)
        return fail(v, v.text);
    if (v.kind != s3LayoutToken::Number)
        return fail(v, QStringLiteral("invalid value for '%1': expected a number, found %2").arg(keyword, describe(v)));
    a.valueKind = s3LayoutAttribute::Numbers;
    a.numbers[a.count++] = v.number;
    return true;
}

// The attribute's shape decides which values may follow. Most cases look at the next token without
// taking it, so that an unsuitable one is still there for the error message.
bool maskParser::Reader::readValues(s3LayoutAttribute& a, const QString& keyword)
{
    // A value word is taken only when it is one the attribute knows, so that a
    // missing value shows as an error at the next word.
    auto takeWord = [&](std::initializer_list<const char*> words, bool anyColorWord) {
        const s3LayoutToken& p = m_scanner.peek();
        if (p.kind != s3LayoutToken::Word)
            return false;
        if (!isOneOf(p.text, words) && !(anyColorWord && p.text.startsWith(QLatin1String("COLOR_"))))
            return false;
        a.valueKind = s3LayoutAttribute::Word;
        a.text = m_scanner.next().text;
        return true;
    };
    // Takes the offending token and reports it; an error of the scanner goes first, as it says
    // more than "invalid value". The result is always false, so "takeWord(...) || invalid(...)"
    // fails exactly when no fitting word was found.
    auto invalid = [&](const char* expected) {
        const s3LayoutToken v = m_scanner.next();
        if (v.kind == s3LayoutToken::Error)
            return fail(v, v.text);
        return fail(v, QStringLiteral("invalid value for '%1': expected %2, found %3")
                           .arg(keyword, QLatin1String(expected), describe(v)));
    };

    switch (s3LayoutKeywords::shape(a.attr)) {
    case s3LayoutShape::Flag:
        return true;
    case s3LayoutShape::Number:
        return expectNumber(a, keyword);
    case s3LayoutShape::TwoNumbers:
        // The second number is read only if the first was one, so the error points at the first
        // wrong token.
        return expectNumber(a, keyword) && expectNumber(a, keyword);
    case s3LayoutShape::String:
    case s3LayoutShape::StringOrWord: {
        // A function name must be one the client knows: an unknown one would
        // give a button or menu item that silently does nothing.
        auto knownFunction = [&](const s3LayoutToken& at) {
            // Applies to FUNCTION alone: other attributes with text values pass unchecked. A
            // lookup result of 0 counts as unknown.
            if (a.attr != s3LayoutAttr::FUNCTION || s3String2s3Func(a.text) != 0)
                return true;
            return fail(at, QStringLiteral("invalid value for 'FUNCTION': unknown function '%1'").arg(a.text));
        };
        const s3LayoutToken& p = m_scanner.peek();
        if (p.kind == s3LayoutToken::String) {
            a.valueKind = s3LayoutAttribute::Text;
            const s3LayoutToken value = m_scanner.next();
            a.text = value.text;
            return knownFunction(value);
        }
        // A bare word counts as the value only if it is neither an attribute nor a layout keyword.
        // Otherwise a forgotten value would swallow the next attribute: with TEXT right behind,
        // the error is reported at TEXT.
        if (s3LayoutKeywords::shape(a.attr) == s3LayoutShape::StringOrWord && p.kind == s3LayoutToken::Word &&
            s3LayoutKeywords::attribute(p.text) == s3LayoutAttr::None &&
            s3LayoutKeywords::word(p.text) == s3LayoutWord::None) {
            // Function names are case-sensitive: keep the word as written.
            a.valueKind = s3LayoutAttribute::Word;
            s3LayoutToken word = m_scanner.next();
            // The word as written is preferred; the scanner's text serves where no raw form was
            // kept.
            a.text = word.raw.isEmpty() ? word.text : word.raw;
            return knownFunction(word);
        }
        return invalid("a string");
    }
    case s3LayoutShape::Indent:
        if (m_scanner.peek().kind == s3LayoutToken::Number)
            return expectNumber(a, keyword);
        return takeWord({"NONE", "SMALL", "NORMAL", "MEDIUM"}, false) ||
               invalid("a number, NONE, SMALL, NORMAL or MEDIUM");
    case s3LayoutShape::Span:
        if (m_scanner.peek().kind == s3LayoutToken::Number)
            return expectNumber(a, keyword);
        // END is a value here and must be taken now, or the block loop would read it as the end of
        // the block. place() treats END and RIGHT alike: both reach to the last column.
        return takeWord({"END", "RIGHT"}, false) || invalid("a number, END or RIGHT");
    case s3LayoutShape::Color:
        // Once a first number is seen, all three are required.
        if (m_scanner.peek().kind == s3LayoutToken::Number)
            return expectNumber(a, keyword) && expectNumber(a, keyword) && expectNumber(a, keyword);
        // With an empty word list only the COLOR_ prefix counts; whether the colour of that name
        // exists is not checked here.
        return takeWord({}, true) || invalid("red, green and blue or a COLOR_ name");
    case s3LayoutShape::VAlign:
        return takeWord({"TOP", "CENTER", "BOTTOM"}, false) || invalid("TOP, CENTER or BOTTOM");
    case s3LayoutShape::SubMask:
        if (m_scanner.peek().kind == s3LayoutToken::Number)
            return expectNumber(a, keyword);
        return takeWord({"AUTO"}, false) || invalid("a number or AUTO");
    }
    return true;
}

// Gives the child its cell and spans, then moves the block's cursor behind it. Elements fill a row
// from left to right and go on in the next one.
void maskParser::Reader::place(s3LayoutElement& block, s3LayoutElement& child, Grid& grid)
{
    const int columns = block.gridColumns();
    // References into the block, so that the moves below last until the next element is placed.
    int& row = block.cursorRow;
    int& col = block.cursorColumn;
    // Packs a cell into one number, the row in the upper 32 bits and the column in the lower: row
    // 2, column 3 becomes 8589934595. The casts to unsigned keep a sign from spreading into the
    // other half.
    auto key = [](int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); };
    auto wrap = [&] {
        ++row;
        col = 0;
    };

    const s3LayoutAttribute* spanAttr = child.find(s3LayoutAttr::HSPAN);
    const bool toEnd = spanAttr && spanAttr->valueKind == s3LayoutAttribute::Word;
    const int given = spanAttr && spanAttr->valueKind == s3LayoutAttribute::Numbers ? spanAttr->numbers[0] : 1;
    // Looks for the next free cell. With 3 columns and a first element two rows high, the second
    // and third fill row 0; the fourth wraps to row 1, finds column 0 taken and gets column 1. The
    // step limit, 16 for 3 columns, ends the search in any case.
    for (int guard = 0; guard < 4 * columns + 4; ++guard) {
        if (col >= columns)
            wrap();
        if (!grid.occupied.contains(key(row, col)))
            break;
        ++col;
    }
    // A span never exceeds the grid: in 4 columns HSPAN 9 becomes 4 and HSPAN 0 becomes 1, while
    // HSPAN END from column 1 covers the remaining 3.
    int span = toEnd ? columns - col : qBound(1, given, columns);
    // An element that does not fit in the rest of the row moves down whole: in 4 columns, a span
    // of 2 at column 3 goes to column 0 of the next row. At column 0 there is nothing to gain, as
    // the span is already limited to the grid.
    if (col > 0 && col + span > columns) {
        // A full row wraps by itself.
        wrap();
        span = toEnd ? columns : span;
    }
    child.row = row;
    child.gridColumn = col;
    child.span = span;
    // A missing, zero or negative VSPAN counts as 1; the upper limit also bounds the loop below.
    child.vSpan = qBound(1, child.number(s3LayoutAttr::VSPAN, 1), s3LayoutElement::kMaxRowSpan);
    // Cells below a row span are taken; the bookkeeping stops at a size no real
    // screen reaches, so a hostile layout cannot make it explode.
    for (int r = 1; r < child.vSpan && grid.occupied.size() < kMaxOccupiedCells; ++r) {
        for (int c = col; c < col + span; ++c)
            grid.occupied.insert(key(row + r, c));
    }
    // This may leave the cursor just behind the last column; the wrap waits for the next element
    // or NEWLINE.
    col += span;
}

// The first argument is a file name or the layout text itself, depending on isFile. Nothing is
// parsed yet, but a load error is taken over at once, so that it can be asked for before any read.
maskParser::maskParser(const s3String& source, bool isFile, s3EventModel* model)
    : m_source(isFile ? s3LayoutSource::load(source) : s3LayoutSource::fromText(source)), m_model(model)
{
    if (m_source.fileError())
        m_errorText = m_source.errorText();
}

maskParser::maskParser(const s3LayoutSource& source, s3EventModel* model) : m_source(source), m_model(model)
{
    if (m_source.fileError())
        m_errorText = m_source.errorText();
}

maskParser::~maskParser() = default;

// The scanner is made at the first call, which atEnd() can cause as well as read(), and is then
// kept, so that a later call goes on from the same position.
s3LayoutScanner& maskParser::scanner()
{
    if (!m_scanner)
        m_scanner = std::make_unique<s3LayoutScanner>(m_source.text(), m_variables);
    return *m_scanner;
}

// A file that could not be loaded counts as at its end, so a loop over the content stops.
// Otherwise the next token is only looked at, not taken.
bool maskParser::atEnd()
{
    if (fileError())
        return true;
    return scanner().peek().kind == s3LayoutToken::EndOfInput;
}

// The scanner keeps warnings of its own. They are joined in a copy, so repeated calls do not pile
// them up in the parser, and before the first scan there are none to add.
QStringList maskParser::warnings() const
{
    s3LayoutWarnings all = m_warnings;
    if (m_scanner)
        all.add(m_scanner->warningList());
    return all.list();
}

bool maskParser::read(s3LayoutElement& target, Goal goal)
{
    // An earlier error blocks further reads.
    if (fileError() || hasError())
        return false;
    Reader reader(scanner());
    // Read into a copy of the target's frame so that a failed read adds nothing.
    s3LayoutElement staging(target.kind, target.line, target.column);
    // The staging element carries the target's word, attributes and cursor, because place() asks
    // it for the columns and the next cell. New children thus follow on from those the target
    // already has.
    staging.word = target.word;
    staging.attributes = target.attributes;
    staging.cursorRow = target.cursorRow;
    staging.cursorColumn = target.cursorColumn;
    const Context ctx = goal == Goal::Layout      ? Context::Document
                        : goal == Goal::TreeItems ? Context::TreeItems
                                                  : Context::Grid;
    // As top level at depth 0, the read ends well at the end of the text, and an END without a
    // block is an error.
    bool ok = reader.readBlockContent(staging, ctx, 0, true);
    // Only a whole layout must hold something; empty text is accepted for panes and tree items and
    // adds nothing.
    if (ok && goal == Goal::Layout && staging.children.empty()) {
        ok = false;
        reader.error = QStringLiteral("line 1, column 1: expected DIALOG or FRAME, found end of text");
        reader.errorLine = 1;
        reader.errorColumn = 1;
    }
    // Taken over before the result is checked, so the warnings of a failed read are kept as well.
    m_warnings.add(reader.warnings);
    if (!ok) {
        m_errorText = reader.error;
        m_errorLine = reader.errorLine;
        m_errorColumn = reader.errorColumn;
        return false;
    }
    // From here on nothing can fail in the text: the cursor goes back to the target and the
    // children are appended behind the existing ones.
    target.cursorRow = staging.cursorRow;
    target.cursorColumn = staging.cursorColumn;
    target.children.reserve(target.children.size() + staging.children.size());
    for (s3LayoutElement& child : staging.children)
        target.children.push_back(std::move(child));
    return true;
}

bool maskParser::readLayout(s3LayoutElement& document)
{
    return read(document, Goal::Layout);
}

// Reads what a grid may hold, that is elements and NEWLINE; window parts such as MENU or
// STATUSLINE are errors here.
bool maskParser::readPane(s3LayoutElement& target)
{
    return read(target, Goal::Pane);
}

// Reads TITLE, TREENODE and ITEM for a tree that already exists, so COLUMN is refused.
bool maskParser::readTreeItems(s3LayoutElement& tree)
{
    return read(tree, Goal::TreeItems);
}
