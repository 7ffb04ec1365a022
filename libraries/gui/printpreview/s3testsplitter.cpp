/*
 * Shows a window with a file tree on the left and tabs of editable text on the right.
 * Double-clicking a tree entry reads it into a new page, whose edits reach a print preview through
 * the editor's change signal. The window's context menu action is relayed as one signal to each
 * open page, which then switches its own preview. Registration at static initialization hands over
 * a callable, so no widget is built until that is called.
 */
#include "s3testsplitter.h"

#include "testaus/s3testsplitteropener.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QTreeView>

// --- The handle ------------------------------------------------------------------

testSplitterHandle::testSplitterHandle(QSplitter* parent) : QSplitterHandle(Qt::Horizontal, parent) {}

// Collapses the pane before the handle, or reopens it if its size is 0. A pane 200 wide stores 200
// and moves to 0; the next double-click finds 0 and moves back to 200.
void testSplitterHandle::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    QSplitter* owner = splitter();
    const int index = owner->indexOf(this);
    const bool horizontal = owner->orientation() == Qt::Horizontal;
    if (m_restoreSize == 0) {
        if (QWidget* after = owner->widget(index)) {
            const QSize hint = after->sizeHint();
            m_restoreSize = horizontal ? hint.width() : hint.height();
        }
    }
    // Handle i sits between panes i-1 and i, so the pane before it has size index - 1; the bounds
    // check yields 0 if there is none.
    const QList<int> sizes = owner->sizes();
    const int current = index - 1 >= 0 && index - 1 < sizes.size() ? sizes.at(index - 1) : 0;
    if (current == 0) {
        moveSplitter(m_restoreSize);
    } else {
        m_restoreSize = current;
        moveSplitter(0);
    }
}

// --- A text page with its preview -------------------------------------------------

TextWithPaginater::TextWithPaginater(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_editor(new QTextEdit(this)), m_printer(QPrinter::ScreenResolution)
{
    m_printer.setOutputFormat(QPrinter::NativeFormat);
    m_printer.setPageOrientation(QPageLayout::Portrait);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    m_printer.setFullPage(true);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    connect(m_editor, &QTextEdit::textChanged, this, &TextWithPaginater::updatePreview);
    // The preview records its pages while the signal is being emitted, so the slot must finish
    // painting before the emission returns.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TextWithPaginater::paintPreview,
            Qt::DirectConnection);
    m_preview->fitInView();
    // An explicit hide keeps the splitter from showing the preview along with the page.
    m_preview->hide();
    addWidget(m_editor);
    addWidget(m_preview);
}

// The preview goes before the printer it paints on.
TextWithPaginater::~TextWithPaginater()
{
    // Members are destroyed before the QSplitter base deletes its child widgets, so leaving this
    // to the parent would let the preview outlive m_printer.
    delete m_preview;
}

void TextWithPaginater::setText(const QString& text)
{
    m_editor->setText(text);
}

void TextWithPaginater::togglePreview()
{
    m_preview->setVisible(!m_preview->isVisible());
}

void TextWithPaginater::updatePreview()
{
    m_preview->updatePreview();
}

void TextWithPaginater::paintPreview(QPrinter* printer)
{
    m_editor->document()->print(printer);
}

// --- The window ----------------------------------------------------------------------

testSplitter::testSplitter()
    : QSplitter(Qt::Horizontal, nullptr), m_tabs(new QTabWidget(this)), m_tree(new QTreeView(this)),
      m_menu(new QMenu(this))
{
    m_pageSplit = new QAction(QStringLiteral("Page Split"), m_menu);
    m_tabs->setTabsClosable(true);
    m_files = new QFileSystemModel(m_tree);
    m_files->setRootPath(QDir::currentPath());
    m_tree->setModel(m_files);
    m_tree->setAnimated(false);
    m_tree->setIndentation(5);
    m_tree->setSortingEnabled(true);
    // Explicit positions put the tree left and the tabs right, whichever child was created first.
    insertWidget(0, m_tree);
    insertWidget(1, m_tabs);
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    m_menu->addAction(m_pageSplit);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &testSplitter::closeTab);
    connect(m_tree, &QTreeView::doubleClicked, this, &testSplitter::openFile);
    connect(m_pageSplit, &QAction::triggered, this, &testSplitter::pageSplit);
}

testSplitter::~testSplitter() = default;

QSplitterHandle* testSplitter::createHandle()
{
    return new testSplitterHandle(this);
}

void testSplitter::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(event->globalPos());
}

void testSplitter::openFile(const QModelIndex& index)
{
    const QString path = m_files->filePath(index);
    QFile file(path);
    // A folder or an unreadable file opens an empty page.
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream stream(&file);
    auto* page = new TextWithPaginater(m_tabs);
    // If opening failed, readAll gives an empty string. QTextEdit guesses the format, so text that
    // looks like HTML is shown rendered.
    page->setText(stream.readAll());
    file.close();
    m_tabs->addTab(page, path);
    connect(this, &testSplitter::pageSplit, page, &TextWithPaginater::togglePreview);
}

void testSplitter::closeTab(int index)
{
    QWidget* page = m_tabs->widget(index);
    // removeTab only detaches the page, hence the pointer fetched beforehand and the delete after.
    // Deleting it also drops its pageSplit connection.
    m_tabs->removeTab(index);
    delete page;
}

// The window has no parent and closing it merely hides it, so its lifetime rests with whoever
// takes the pointer.
testSplitter* showTestSplitter()
{
    auto* window = new testSplitter;
    window->show();
    return window;
}

namespace {
// The window is there as soon as the library is: in the programs that link it
// and in winvyx once it has loaded the module.
const bool g_testSplitterRegistered =
    (s3RegisterTestSplitter([] { return static_cast<QWidget*>(showTestSplitter()); }), true);
} // namespace
