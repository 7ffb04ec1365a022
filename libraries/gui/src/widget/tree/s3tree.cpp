/*
 * Holds what a tree needs whatever its look: the meaning of its logical columns, its registration
 * with the event model, the modified mark, and the way between entries and layout statements.
 * Column names are translated into kinds of information, and cells are then treated by kind. In a
 * tree with a level column, cells arriving ahead of their row are kept aside and fetched by row
 * number. Reading walks a parsed layout into rows, while writing sends title and entries through a
 * file that replaces the old one only on success.
 */
#include "widget/tree/s3tree.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3reffont.h"
#include "layout/s3layoutelement.h"
#include "layout/s3layouttext.h"
#include "model/s3eventmodel.h"
#include "widget/tree/s3treeitem.h"

#include <core/s3basicbox.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFocusEvent>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace {

struct TreeInfoName
{
    s3TreeInfo info;
    const char* name;
};

const TreeInfoName kInfoNames[] = {
    {s3TreeInfo::none, "none"},
    {s3TreeInfo::buttonExpand, "buttonExpand"},
    {s3TreeInfo::image, "image"},
    {s3TreeInfo::level, "level"},
    {s3TreeInfo::status, "status"},
    {s3TreeInfo::text, "text"},
    {s3TreeInfo::infoText, "infoText"},
};

struct ColumnName
{
    const char* column;
    s3TreeInfo info;
};

// Two column names stand for the image kind, so a kind does not lead back to a single name.
const ColumnName kColumnNames[] = {
    {"tbaumaufzu", s3TreeInfo::buttonExpand},
    {"tbaumicon", s3TreeInfo::image},
    {"tbaumiconz", s3TreeInfo::image},
    {"tbaumstufe", s3TreeInfo::level},
    {"tbaumstat", s3TreeInfo::status},
    {"tbaumtext", s3TreeInfo::text},
    {"tbauminfo", s3TreeInfo::infoText},
};

// The user text of a file that could not be written.
s3String saveErrorText(const QSaveFile& file)
{
    s3String text;
    const int kind = file.error();
    if (kind >= QFileDevice::ReadError && kind <= QFileDevice::CopyError) {
        // The message numbers follow the order of Qt's file errors, starting at 7036 for
        // ReadError: WriteError gives 7037 and OpenError 7040. A new error text has to keep that
        // order.
        text = s3GetMessageText(7036 + kind - QFileDevice::ReadError);
        text.replace(QLatin1String("%1"), file.fileName());
    } else {
        text = file.fileName();
    }
    return text + QLatin1Char('\n') + file.errorString();
}

} // namespace

s3String s3TreeInfoName(s3TreeInfo info)
{
    for (const TreeInfoName& n : kInfoNames)
        if (n.info == info)
            return s3String(n.name);
    return s3String();
}

// When the name is unknown the result is false and info keeps whatever value the caller gave it.
bool s3TreeInfoOfColumnName(const s3String& columnName, s3TreeInfo& info)
{
    for (const ColumnName& c : kColumnNames) {
        if (columnName == QLatin1String(c.column)) {
            info = c.info;
            return true;
        }
    }
    return false;
}

s3String s3TreeDumpStatement(const s3TreeItemData& data, int depth)
{
    s3LayoutText line;
    // Three blanks for each level, so depth 2 gives six; a negative depth counts as 0.
    line.add(QString(3 * std::max(0, depth), QLatin1Char(' ')));
    if (data.isNode()) {
        line.add(QStringLiteral("TREENODE")).addQuoted(QStringLiteral("TEXT"), data.text());
    } else {
        line.add(QStringLiteral("ITEM")).addQuoted(QStringLiteral("TEXT"), data.text());
        // DATA is written for items even when it is empty, and not at all for nodes, whereas the
        // help attributes appear only when they have content.
        line.addQuoted(QStringLiteral("DATA"), data.data());
    }
    if (!data.help().isEmpty())
        line.addQuoted(QStringLiteral("HELP"), data.help());
    if (!data.helpCust().isEmpty())
        line.addQuoted(QStringLiteral("HELPCUST"), data.helpCust());
    return line;
}

s3Tree::s3Tree(s3IWidget* parent, const QRect& geometry) : s3Pane(parent)
{
    setFocusPolicy(Qt::TabFocus);
    s3AsIWidget(this)->setGeometry(geometry);
}

s3Tree::~s3Tree()
{
    s3ChildInfo& info = childInfoRef();
    // A window may outlive its controller (it is deleted later than the
    // model that ended it): only a live controller is told.
    s3EventModel* model = info.m_eventModel;
    // The pointer may be stale, so it is only looked up among the live models before anything is
    // called through it.
    if (model != nullptr && s3EventModel::allModels().contains(model))
        model->unregisterTree(this, info);
    info.m_eventModel = nullptr;
}

void s3Tree::setModified(bool modified)
{
    // Read-only blocks only setting the mark; clearing it still works. The signal is sent on real
    // changes alone, after the member holds the new value.
    if (modified && isReadOnly())
        return;
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit signalSetModified(modified);
    if (glob::testFlags()->contains(142))
        s3TestausProxy::instance()->write(s3String("s3Tree::setModified") + s3String("(this=%1%2)").arg(s3String::hex(this), s3FormatKeyValue("modified", modified)));
}

void s3Tree::setText(const s3String& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // In a read-only tree the text changes all the same; only the mark is withheld.
    setModified(true);
}

QSize s3Tree::iconSize()
{
    // An empty size means not yet determined. Once it is filled, the font is not consulted again
    // here.
    if (m_iconSize.isEmpty())
        m_iconSize = s3IconSizeForFont(refFont(false));
    return m_iconSize;
}

s3TreeInfo s3Tree::treeInfo(int logicalColumn) const
{
    // A column outside the list counts as none.
    return m_treeInfo.value(logicalColumn, s3TreeInfo::none);
}

int s3Tree::logicalColumnOf(s3TreeInfo kind) const
{
    // Gives the first column of that kind, or -1 when the tree has none; keepForNewRow relies on
    // the negative value.
    return m_treeInfo.indexOf(kind);
}

void s3Tree::registerItemProperty(const s3ChildInfo& childInfo, int logicalColumn)
{
    s3EventModel* model = childInfo.m_eventModel;
    // A column is registered only with a model that already names this tree as its own, so
    // registerTree has to come first, as in setChildInfo.
    if (model && model->tree() == this)
        model->registerColumnChild(logicalColumn, childInfo);
}

void s3Tree::updateItemImage(s3TreeItem* item)
{
    // Without a controller nobody names a picture: the entry keeps its own,
    // or shows the tree's defaults.
    s3EventModel* model = childInfo()->m_eventModel;
    setItemImage(item, model ? model->treeImageInfo(item) : s3TreeImageInfo());
}

void s3Tree::focusHandler(QFocusEvent*)
{
    // Focus changes reach the handler once its base reacts to them.
}

void s3Tree::itemDataChanged(s3TreeItem*)
{
    setModified(true);
}

void s3Tree::setChildInfo(const s3ChildInfo& childInfo)
{
    adoptChildInfo(childInfo);
    s3EventModel* model = this->childInfo()->m_eventModel;
    if (model == nullptr)
        return;
    // From here on the tree's own adopted information is used, not the parameter, which has the
    // same name as the member function; hence the explicit this.
    model->registerTree(this, *this->childInfo());
    for (int column = 0; column < m_columnNames.size(); ++column)
        if (!m_columnNames.at(column).isEmpty()) {
            // Each column gets a copy under its own name, leaving the tree's information
            // untouched. Unnamed columns are skipped but still count: with an empty first name and
            // "tbaumtext" second, only column 1 is registered.
            s3ChildInfo property = *this->childInfo();
            property.m_name = m_columnNames.at(column);
            registerItemProperty(property, column);
        }
}

bool s3Tree::dumpAll(const s3String& fileName)
{
    const s3String title = text();
    if (glob::testFlags()->contains(142))
        s3TestausProxy::instance()->write(s3String("s3Tree::dumpAll") + s3String("()") + s3FormatKeyValue("fileName", QString(fileName)) + s3FormatKeyValue("title", QString(title)));
    if (fileName.isEmpty())
        return false;
    // Written beside the page and put in its place only when whole, so that a
    // failure never leaves the user's page cut short.
    QSaveFile file(QDir::fromNativeSeparators(fileName));
    bool result = false;
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream stream(&file);
        // Encoding and byte order mark have to be set before the first output, because the mark is
        // written together with it.
        stream.setCodec(QTextCodec::codecForName("UTF-16LE"));
        stream.setGenerateByteOrderMark(true);
        if (!title.isEmpty()) {
            s3LayoutText line;
            line.add(QStringLiteral("TITLE")).addQuoted(QStringLiteral("TEXT"), title).endStatement(false);
            stream << QString(line);
        }
        result = dumpItems(stream);
        // The stream buffers its text. Without the flush, a write error could go unnoticed by the
        // checks below and the end of the text could be missing from the committed file.
        stream.flush();
        result = result && stream.status() == QTextStream::Ok;
        if (result && file.error() == QFileDevice::NoError)
            result = file.commit();
        else
            file.cancelWriting();
    }
    // Failures of opening and committing arrive here, and so does a failure reported by dumpItems,
    // because cancelWriting itself leaves a write error on the file.
    if (file.error() != QFileDevice::NoError) {
        s3ShowCriticalMessage(s3GetMessageText(7061) + QLatin1Char('\n') + saveErrorText(file), isNativeWindows());
        return false;
    }
    return result;
}

bool s3Tree::keepForNewRow(const s3WidgetDataItem& item, s3TreeInfo kind)
{
    // False tells the caller to deal with the cell itself: that holds for the level cell and for
    // trees without a level column.
    if (kind == s3TreeInfo::level || logicalColumnOf(s3TreeInfo::level) < 0)
        return false;
    // Cells are kept for one row at a time; the first cell of another row discards the earlier
    // ones.
    if (!m_keptCells.isEmpty() && m_keptCells.first().row() != item.row())
        m_keptCells.clear();
    // A row sends each of its columns once; more is not a row any more.
    if (m_keptCells.size() >= 4 * std::max(1, treeInfoSize()))
        return true;
    m_keptCells.append(item);
    return true;
}

// Hands over the kept cells if they belong to the row, and leaves nothing kept in either case.
// Asking for row 5 while cells of row 4 are kept returns an empty list and discards those cells.
QList<s3WidgetDataItem> s3Tree::takeKeptCells(int row)
{
    QList<s3WidgetDataItem> cells;
    if (!m_keptCells.isEmpty() && m_keptCells.first().row() == row)
        cells.swap(m_keptCells);
    m_keptCells.clear();
    return cells;
}

void s3Tree::traceRefusedCell(const char* operation, const s3WidgetDataItem& item, const char* reason)
{
    s3TestausProxy::instance()->write(s3String(operation) + s3String("() ") + s3String(reason) + s3FormatKeyValue("rowIndex", item.row()) + s3FormatKeyValue("logicalColumnIndex", item.column()) + s3FormatKeyValue("getCount()", getCount()) + s3FormatKeyValue("treeInfoSize()", treeInfoSize()));
}

void s3Tree::appendLayoutItems(const s3LayoutElement& treeText)
{
    // Depth-first in source order; each entry goes below its parent's row.
    struct Pending
    {
        const s3LayoutElement* element;
        int parentRow;
    };
    // A list used as a stack replaces recursion, so deep nesting costs no call depth. It points
    // into treeText, which must not change meanwhile. Waiting siblings also hold their parent's
    // row number, so appending an entry must not renumber the rows before it.
    QList<Pending> pending;
    // Pushed in reverse because takeLast takes from the end. For A with child A1, followed by B,
    // the stack holds B, A; A is taken, A1 is pushed above B, and the order becomes A, A1, B.
    for (auto it = treeText.children.rbegin(); it != treeText.children.rend(); ++it)
        pending.append({&*it, -1});
    while (!pending.isEmpty()) {
        const Pending p = pending.takeLast();
        const s3LayoutElement& e = *p.element;
        if (e.kind == s3LayoutKind::Title) {
            // A title that differs from the present text also marks the tree as modified, unless
            // it is read-only.
            setText(e.text(s3LayoutAttr::TEXT));
            continue;
        }
        if (e.kind != s3LayoutKind::TreeNode && e.kind != s3LayoutKind::TreeItem)
            continue;
        s3TreeItemData data(e.text(s3LayoutAttr::TEXT), e.text(s3LayoutAttr::DATA), e.text(s3LayoutAttr::HELP),
                            e.text(s3LayoutAttr::HELPCUST));
        data.setNode(e.kind == s3LayoutKind::TreeNode);
        const int row = appendLayoutItem(data, p.parentRow);
        // A negative row means the entry was not added; its children are then skipped too, as they
        // would have no parent row.
        if (row < 0 || e.kind != s3LayoutKind::TreeNode)
            continue;
        for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
            pending.append({&*it, row});
    }
}
