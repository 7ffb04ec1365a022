/*
 * Turns a notebook element of the layout into a finished notebook widget. One template serves both
 * looks: it creates the book, then creates and fills each page before adding it, and settles the
 * tab bar when the pages are in.
 */
#include "widget/notebook/s3notebookmakers.h"

#include "widget/notebook/s3notebookwin.h"

namespace {

using A = s3LayoutAttr;

template <class Book, class Page>
s3IWidget* makeNoteBook(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* book = new Book(ctx.parent(), ctx.initialGeometry(e), e.name());
    if (ctx.model() && !e.name().isEmpty())
        book->setChildInfo(ctx.childInfo(e));
    bool anySelected = false;
    for (const s3LayoutElement& pageElement : e.children) {
        if (pageElement.kind != s3LayoutKind::Page)
            continue;
        auto* page = new Page(book, pageElement.name(), pageElement.text(A::TEXT), pageElement.text(A::SCOPE));
        page->setLayoutData(ctx.layoutRecord(pageElement));
        page->layoutData()->exclude = true; // the notebook places its pages
        // A page whose children cannot be built ends the work: the book comes back with the pages
        // added before it.
        if (!ctx.buildChildren(pageElement, page))
            return book;
        // A native page's controls get their windows when it is first shown.
        if (auto* nativePage = dynamic_cast<s3NoteBookPageWin*>(page))
            for (s3IWidget* child : nativePage->children())
                nativePage->addPendingChild(child);
        // The first page marked SELECTED wins; the mark on later ones is ignored.
        const bool selected = pageElement.has(A::SELECTED) && !anySelected;
        anySelected = anySelected || selected;
        book->addPage(page, selected);
    }
    // Has to follow the loop, since after the first page every notebook looks like one with a
    // single page.
    book->updateTabBarVisibility();
    return book;
}

} // namespace

s3IWidget* s3MakeQtNoteBook(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return makeNoteBook<s3NoteBook, s3NoteBookPage>(element, ctx);
}

s3IWidget* s3MakeNativeNoteBook(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return makeNoteBook<s3NoteBookWin, s3NoteBookPageWin>(element, ctx);
}
