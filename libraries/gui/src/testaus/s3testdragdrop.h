#pragma once

// Two developer windows built directly on Qt widgets: the drag-and-drop test
// window lists every format a drag carries and shows what a drop delivers;
// the text view test window is a small rich-text editor that also takes
// dropped images and files. Both are top-level and deleted when closed.

#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

class QColorDialog;
class QFontDialog;
class QLineEdit;
class QMimeData;
class QTableWidget;
class QToolBar;
class QToolButton;

// The drop target: lights up while a drag is over it and tells the window
// which formats the drag carries.
class testDropArea : public QLabel
{
    Q_OBJECT
public:
    explicit testDropArea(QWidget* parent);

signals:
    void changed(const QMimeData* mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class testDropWindow : public QWidget
{
    Q_OBJECT
public:
    testDropWindow(QWidget* parent, const QRect& rect);

    testDropArea* dropArea() const { return m_dropArea; }
    QTableWidget* formatsTable() const { return m_formatsTable; }

public slots:
    void updateFormatsTable(const QMimeData* mimeData);

private:
    testDropArea* m_dropArea;
    QLabel* m_title;
    QTableWidget* m_formatsTable;
};

// How the formats table shows one format of a drag: a readable text, else
// a hex dump of the first 32 bytes.
QString s3TestDropFormatContent(const QMimeData* mimeData, const QString& format);

class testTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit testTextEdit(QWidget* parent);

    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropImage(const QUrl& url, const QImage& image);
    void dropTextFile(const QUrl& url);
};

class testTextView : public QMainWindow
{
    Q_OBJECT
public:
    explicit testTextView(QWidget* parent);
    ~testTextView() override;

    testTextEdit* editor() const { return m_editor; }
    QLineEdit* zoomField() const { return m_zoom; }
    QComboBox* listStyleBox() const { return m_listStyle; }
    int fontFragmentCount() const { return m_fontFragments.size(); }

public slots:
    void textColor(const QColor& color);
    void textFont(const QFont& font);
    void textBold();
    void textItalic();
    void textUnderline();
    void textZoom();
    void textListStyle(int index);
    void insertImage();

private:
    void mergeFormat(const QTextCharFormat& format);

    QToolBar* m_toolBar;
    testTextEdit* m_editor;
    QColorDialog* m_colorDialog;
    QToolButton* m_colorButton;
    QFontDialog* m_fontDialog;
    QToolButton* m_fontButton;
    QLineEdit* m_zoom;
    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
    QComboBox* m_listStyle;
    QToolButton* m_imageButton;
    QList<QTextCursor> m_fontFragments;
};

// Both open without parent, shown; the drop window at 0,0 with at least 640 x 480.
testDropWindow* showTestDropWindow();
testTextView* showTestTextView();
