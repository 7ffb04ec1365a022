// Reading panes and tree items into an open screen.
#include "model/s3eventmodel.h"

#include "dialog/s3messagebox.h"
#include "frame/s3docwindow.h"
#include "layout/gridlayout.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "widget/s3iwidget.h"
#include "widget/tree/s3tree.h"

#include <core/s3file.h>
#include <core/s3messagedictionary.h>
#include <core/s3tempdir.h>

#include <QFileInfo>
#include <QScrollArea>

namespace {

// A layout file that does not parse is kept for a look as "<file>.err", only
// ever inside the temporary folder: beside the file when it lies there, else
// under the file's own name; a name that leads nowhere else keeps no copy.
s3String errorCopyPath(const s3String& source)
{
    const s3String beside = s3ConfinedTempFilePath(s3String(QFileInfo(source).absoluteFilePath()) + s3Literal(".err"));
    if (!beside.isEmpty())
        return beside;
    return s3ConfinedTempFilePath(s3String(QFileInfo(source).fileName()) + s3Literal(".err"));
}

// The child by name that is no menu entry.
s3ChildInfo* childByName(s3EventModel* model, const s3String& name)
{
    s3ChildInfo* child = nullptr;
    if (!model->findChild(s3ChildNameKey{name, false}, child) || child->m_parentMenu != nullptr ||
        child->m_menu != nullptr)
        return nullptr;
    return child;
}

// The scroll area a pane was put into, else the pane itself.
QWidget* outermostOf(s3IWidget* pane)
{
    QWidget* q = pane->qWidget();
    QWidget* viewport = q ? q->parentWidget() : nullptr;
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == q && s3IWidgetOf(area) ? static_cast<QWidget*>(area) : q;
}

// The next free row of a container's grid: new cells go below the old ones.
int nextFreeRow(s3IWidget* container)
{
    int row = 0;
    for (s3IWidget* child : container->children())
        if (const s3GridData* data = child->layoutData())
            if (data->row >= 0)
                row = qMax(row, data->row + qMax(1, data->vSpan));
    return row;
}

} // namespace

bool s3EventModel::readPane(s3EventModel* errorModel, const s3String& targetName, const s3String& oldPaneName,
                            const s3String& text)
{
    if (text.isEmpty())
        return false;
    if (s3ChildInfo* old = childByName(this, oldPaneName)) {
        if (old->m_win != nullptr)
            delete outermostOf(old->m_win);
    }
    return readIntoChild(errorModel, s3Literal("readPane"), targetName, text, false, false);
}

bool s3EventModel::readTreeItems(s3EventModel* errorModel, const s3String& treeName, const s3String& source,
                                 bool isFile)
{
    return readIntoChild(errorModel, s3Literal("readTreeItems"), treeName, source, isFile, true);
}

bool s3EventModel::readIntoChild(s3EventModel* errorModel, const s3String& kind, const s3String& name,
                                 const s3String& source, bool isFile, bool isTree)
{
    s3ChildInfo* child = childByName(this, name);
    if (child == nullptr)
        return false;
    bool ok = false;
    if (child->m_win != nullptr) {
        s3String error;
        ok = parseIntoWidget(kind, child->m_win, source, isFile, isTree, error);
        if (!ok && !error.isEmpty())
            s3ErrorBox(errorModel, kind, error, true);
    } else if (!isTree) {
        s3ErrorBox(errorModel, s3Literal("readPane"),
                   s3GetMessageText(3777) + s3Literal("\nPANE not found\n") + name, true);
    }
    // New or replaced fields change the window's Tab order.
    if (s3DocWindow* frame = aktFrame())
        frame->invalidateDialogControl();
    return ok;
}

bool s3EventModel::parseIntoWidget(const s3String& kind, s3IWidget* widget, const s3String& source, bool isFile,
                                   bool isTree, s3String& error)
{
    error.clear();
    maskParser parser(source, isFile, this);
    if (parser.fileError()) {
        error = parser.errorText();
        return false;
    }
    if (parser.atEnd()) {
        if (!isTree)
            error = s3GetMessageText(3778) + s3Literal("\n") + source;
        return false;
    }
    bool ok = false;
    s3String message;
    if (isTree) {
        s3LayoutElement items(s3LayoutKind::Tree);
        ok = parser.readTreeItems(items);
        if (ok)
            if (auto* tree = dynamic_cast<s3Tree*>(widget)) // a widget that is no tree is left alone
                tree->appendLayoutItems(items);
        message = parser.errorText();
    } else {
        // The container's open grid: its columns, and the row below its cells.
        s3LayoutElement into(s3LayoutKind::Pane);
        s3LayoutAttribute columns;
        columns.attr = s3LayoutAttr::GRID_LAYOUT;
        columns.valueKind = s3LayoutAttribute::Numbers;
        columns.count = 1;
        columns.numbers[0] = widget->gridLayout() ? widget->gridLayout()->columns() : 1;
        into.attributes.push_back(columns);
        into.cursorRow = nextFreeRow(widget);
        ok = parser.readPane(into);
        message = parser.errorText();
        if (ok) {
            s3LayoutGenerator generator(this, widget->isNativeWindows());
            ok = generator.buildInto(into, widget);
            message = generator.errorText();
        }
    }
    if (ok)
        return true;
    if (isFile)
        if (const s3String copy = errorCopyPath(source); !copy.isEmpty())
            s3CopyFile(source, copy, true);
    error = s3GetMessageText(3562) + s3Literal(":\n") + message + s3Literal("\n\n") + source;
    Q_UNUSED(kind);
    return false;
}
