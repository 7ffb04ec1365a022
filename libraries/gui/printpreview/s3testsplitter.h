#pragma once

// The splitter demo window: a file tree beside tabs of text pages, each with
// a live A4 print preview that "Page Split" (the context menu) shows or hides
// on every page at once. A double click on the handle collapses the tree and
// the next one brings it back at its former width.

#include <QPrinter>
#include <QSplitter>
#include <QSplitterHandle>

class QFileSystemModel;
class QMenu;
class QPrintPreviewWidget;
class QTabWidget;
class QTextEdit;
class QTreeView;

class testSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    explicit testSplitterHandle(QSplitter* parent);

    int restoreSize() const { return m_restoreSize; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_restoreSize = 0;
};

class TextWithPaginater : public QSplitter
{
    Q_OBJECT
public:
    explicit TextWithPaginater(QWidget* parent);
    ~TextWithPaginater() override;

    // Rich text when it looks like HTML.
    void setText(const QString& text);
    QTextEdit* editor() const { return m_editor; }
    QPrintPreviewWidget* preview() const { return m_preview; }

public slots:
    void togglePreview();
    void updatePreview();
    void paintPreview(QPrinter* printer);

private:
    QTextEdit* m_editor;
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview;
};

class testSplitter : public QSplitter
{
    Q_OBJECT
public:
    testSplitter();
    ~testSplitter() override;

    QTabWidget* tabs() const { return m_tabs; }
    QTreeView* tree() const { return m_tree; }
    QMenu* contextMenu() const { return m_menu; }

signals:
    void pageSplit();

public slots:
    void openFile(const QModelIndex& index);
    void closeTab(int index);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QSplitterHandle* createHandle() override;

private:
    QTabWidget* m_tabs;
    QTreeView* m_tree;
    QMenu* m_menu;
    QAction* m_pageSplit;
    QFileSystemModel* m_files;
};

testSplitter* showTestSplitter();
