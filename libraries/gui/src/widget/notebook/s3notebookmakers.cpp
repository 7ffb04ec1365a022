#include "widget/notebook/s3notebookmakers.h"

#include "layout/s3layoutelement.h"
#include "widget/notebook/s3notebookwin.h"

namespace {

template <class Page>
s3IWidget* makePage(const s3LayoutElement& element, s3IWidget* parent)
{
    s3NoteBook* noteBook = s3IWidget::toNoteBook(parent);
    if (!noteBook)
        return nullptr;
    auto* page = new Page(noteBook, element.name(), element.text(s3LayoutAttr::TEXT), element.text(s3LayoutAttr::SCOPE));
    noteBook->addPage(page, element.has(s3LayoutAttr::SELECTED));
    return page;
}

} // namespace

s3IWidget* s3MakeQtNoteBook(const s3LayoutElement& element, s3IWidget* parent)
{
    return new s3NoteBook(parent, QRect(), element.name());
}

s3IWidget* s3MakeNativeNoteBook(const s3LayoutElement& element, s3IWidget* parent)
{
    return new s3NoteBookWin(parent, QRect(), element.name());
}

s3IWidget* s3MakeQtNoteBookPage(const s3LayoutElement& element, s3IWidget* parent)
{
    return makePage<s3NoteBookPage>(element, parent);
}

s3IWidget* s3MakeNativeNoteBookPage(const s3LayoutElement& element, s3IWidget* parent)
{
    return makePage<s3NoteBookPageWin>(element, parent);
}
