/*
 * Provides two windows for trying out Qt drag and drop. In the first, a drag that enters the drop
 * area sends its mime data by signal to the window, which lists each format in a table before
 * anything is dropped; the drop itself then fills the area. In the second, a text editor inserts
 * dropped or pasted images and files, and toolbar slots format the text, mostly through
 * mergeFormat. Both windows are made with new and delete themselves on closing, so the returned
 * pointers hold only while the window is open.
 */
#include "testaus/s3testdragdrop.h"

#include "widget/dragdrop/s3dragcontent.h"

#include <core/s3file.h>

#include <QApplication>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A drag of many files shows only its first URLs; the hex dump only its first bytes.
constexpr int kShownUrls = 32;
constexpr int kDumpedBytes = 32;

QImage imageOf(const QMimeData* mimeData)
{
    // Data that does not convert to QImage is read as a pixmap; if that fails too, the result is a
    // null image, which callers can test for.
    const QVariant data = mimeData->imageData();
    if (data.canConvert<QImage>())
        return qvariant_cast<QImage>(data);
    return qvariant_cast<QPixmap>(data).toImage();
}

// Counts the images dropped into any text view of the process; never reset.
int& droppedImageCounter()
{
    // The reference lets the caller advance the counter in place, so the names run
    // dropped_image_1, dropped_image_2 and so on across all editors.
    static int counter = 1;
    return counter;
}

} // namespace

// --- The drop area ----------------------------------------------------------------

testDropArea::testDropArea(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
}

void testDropArea::dragEnterEvent(QDragEnterEvent* event)
{
    setBackgroundRole(QPalette::Highlight);
    event->acceptProposedAction();
    // The mime data belongs to the drag and must not be kept. The connected slot runs directly
    // inside this emit, while the data is still valid.
    emit changed(event->mimeData());
}

void testDropArea::dropEvent(QDropEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    // The first matching kind wins, so the order is a ranking: a drag that carries both an image
    // and HTML shows only the image.
    if (mimeData->hasImage()) {
        setPixmap(QPixmap::fromImage(imageOf(mimeData)));
    } else if (mimeData->hasUrls()) {
        const QList<QUrl> urls = mimeData->urls();
        QString paths;
        bool shown = false;
        // The limit holds for listing and for trying: of 40 dropped files the last eight are
        // neither shown nor opened. The first file that decodes ends the search.
        for (int i = 0; i < urls.size() && i < kShownUrls; ++i) {
            const QUrl& url = urls.at(i);
            paths += url.path(QUrl::FullyDecoded) + QLatin1Char('\n');
            // A remote URL adds its path to the list but cannot be opened as a picture here.
            if (!url.isLocalFile())
                continue;
            // The content decides whether a file is a picture, not its name.
            QImageReader reader(url.toLocalFile());
            reader.setDecideFormatFromContent(true);
            if (reader.canRead()) {
                const QImage image = reader.read();
                if (!image.isNull()) {
                    setPixmap(QPixmap::fromImage(image));
                    shown = true;
                    break;
                }
            }
        }
        // The collected paths are the fallback for a drop without a readable picture.
        if (!shown)
            setText(paths);
    } else if (mimeData->hasHtml()) {
        setText(mimeData->html());
        setTextFormat(Qt::RichText);
    } else if (mimeData->hasText()) {
        setText(mimeData->text());
        // The label keeps its format between drops. Setting it here shows tags in plain text
        // literally, even after an HTML drop.
        setTextFormat(Qt::PlainText);
    } else {
        setText(QStringLiteral("Cannot display data"));
    }
    // Takes back the highlight set when the drag entered.
    setBackgroundRole(QPalette::Dark);
    event->acceptProposedAction();
}

// --- The drag-and-drop window -----------------------------------------------------

testDropWindow::testDropWindow(QWidget* parent, const QRect& rect) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(rect.isEmpty() ? QSize(100, 100) : rect.size());

    m_dropArea = new testDropArea(this);
    m_title = new QLabel(QStringLiteral("Qt DragDrop"), this);
    m_title->setWordWrap(true);
    m_title->adjustSize();
    // The height is fixed from the rectangle passed in, not from the window's later size: 240
    // gives an area of 120.
    m_dropArea->setFixedHeight(rect.height() / 2);
    // The field is a child of the drop area and in no layout, so it stays at its fixed place when
    // the window is resized.
    auto* field = new QTextEdit(m_dropArea);
    field->setGeometry(10, 10, 200, 30);
    field->setText(QStringLiteral("Bitte Testdatei eingeben"));
    field->setTextInteractionFlags(Qt::TextEditable | Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                   Qt::LinksAccessibleByMouse);
    connect(m_dropArea, &testDropArea::changed, this, &testDropWindow::updateFormatsTable);

    m_formatsTable = new QTableWidget(this);
    m_formatsTable->setColumnCount(2);
    m_formatsTable->setHorizontalHeaderLabels({QStringLiteral("Format"), QStringLiteral("Content")});
    m_formatsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_formatsTable->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_dropArea);
    layout->addWidget(m_formatsTable);
}

QString s3TestDropFormatContent(const QMimeData* mimeData, const QString& format)
{
    QString text;
    if (format == QLatin1String("text/plain")) {
        // simplified() turns line breaks and runs of blanks into single spaces, which keeps long
        // text on one line of the table cell.
        text = mimeData->text().simplified();
    } else if (format == QLatin1String("text/html")) {
        text = mimeData->html().simplified();
    } else if (format == QLatin1String("text/uri-list")) {
        const QList<QUrl> urls = mimeData->urls();
        for (int i = 0; i < urls.size() && i < kShownUrls; ++i)
            text += urls.at(i).toDisplayString() + QLatin1Char(' ');
    } else if (format == s3VozuGUIDragDropData::formatName()) {
        const s3DragContent content(mimeData);
        // Content without a drag action leaves the text empty, so the hex dump below shows the raw
        // bytes instead.
        if (!content.dragAction().isEmpty())
            text = QStringLiteral("dragAction: %1\nrowIndex: %2\nlogicalColumnIndex: %3\ndata: %4")
                       .arg(content.dragAction())
                       .arg(content.rowIndex())
                       .arg(content.logicalColumnIndex())
                       .arg(content.data());
    }
    // Catches formats without a branch above as well as known ones that gave no text.
    if (text.isEmpty()) {
        const QByteArray bytes = mimeData->data(format).left(kDumpedBytes);
        // The cast keeps bytes from 0x80 upwards at 128 to 255, where a signed char would be
        // negative. Two digits padded with zero turn the bytes 10 and 255 into "0A FF ".
        for (const char byte : bytes)
            text += QStringLiteral("%1 ").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

void testDropWindow::updateFormatsTable(const QMimeData* mimeData)
{
    // Clearing comes before the null test, so null mime data empties the table.
    m_formatsTable->setRowCount(0);
    if (mimeData == nullptr)
        return;
    for (const QString& format : mimeData->formats()) {
        const int row = m_formatsTable->rowCount();
        m_formatsTable->insertRow(row);
        m_formatsTable->setItem(row, 0, new QTableWidgetItem(format));
        m_formatsTable->setItem(row, 1, new QTableWidgetItem(s3TestDropFormatContent(mimeData, format)));
        // Rows need their own height because the client's own drag format yields four lines of
        // text.
        m_formatsTable->resizeRowsToContents();
    }
    m_formatsTable->resizeColumnToContents(0);
}

testDropWindow* showTestDropWindow()
{
    const QRect rect(0, 0, 360, 240);
    auto* window = new testDropWindow(nullptr, rect);
    window->setGeometry(rect);
    // These minimums replace the 360 x 240 set by the constructor and enlarge the window to 640 x
    // 480; the drop area keeps its 120 pixels.
    window->setMinimumWidth(640);
    window->setMinimumHeight(480);
    window->show();
    return window;
}

// --- The text view's editor -------------------------------------------------------

testTextEdit::testTextEdit(QWidget* parent) : QTextEdit(parent) {}

bool testTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Must accept whatever insertFromMimeData handles. QTextEdit asks this before a drop or a
    // paste, and a false here means the insertion is not reached.
    return source->hasImage() || source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void testTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasImage()) {
        // Raw image data has no file name, so a generated one serves as its key in the document. A
        // fresh number keeps a new image from replacing an earlier one under the same key.
        const QUrl url(QStringLiteral("dropped_image_%1").arg(droppedImageCounter()++));
        dropImage(url, imageOf(source));
        return;
    }
    if (!source->hasUrls()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QUrl& url : source->urls()) {
        const QString file = url.toLocalFile();
        // Here the name decides: a text file called ".png" inserts nothing.
        if (formats.contains(QFileInfo(file).suffix().toLower().toLatin1()))
            dropImage(url, QImage(file));
        else
            dropTextFile(url);
    }
}

void testTextEdit::dropImage(const QUrl& url, const QImage& image)
{
    // Also covers a file with a picture suffix that QImage could not decode.
    if (image.isNull())
        return;
    // The text only stores the image's name, and the document looks up the picture under it. The
    // resource therefore has to be added under the same URL before the insertion.
    document()->addResource(QTextDocument::ImageResource, url, image);
    textCursor().insertImage(url.toString());
}

void testTextEdit::dropTextFile(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return;
    s3File file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QByteArray bytes = file.readAll();
    // Text stops at the first zero byte: "abc", zero, "def" inserts "abc", and a file that starts
    // with zero inserts an empty text.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    textCursor().insertText(QString::fromUtf8(bytes));
}

// --- The text view window -------------------------------------------------------

testTextView::testTextView(QWidget* parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Qt TextView"));
    setFixedWidth(600);
    setFixedHeight(480);

    m_toolBar = new QToolBar(this);
    m_editor = new testTextEdit(this);
    m_colorDialog = new QColorDialog(this);
    m_colorButton = new QToolButton(this);
    m_colorButton->setText(QStringLiteral("Color"));
    m_fontDialog = new QFontDialog(this);
    m_fontButton = new QToolButton(this);
    m_fontButton->setText(QStringLiteral("Font"));
    m_zoom = new QLineEdit(QStringLiteral("100%"), this);
    m_bold = new QToolButton(this);
    m_bold->setText(QStringLiteral("B"));
    m_bold->setCheckable(true);
    m_italic = new QToolButton(this);
    m_italic->setText(QStringLiteral("I"));
    m_italic->setCheckable(true);
    m_underline = new QToolButton(this);
    m_underline->setText(QStringLiteral("U"));
    m_underline->setCheckable(true);
    m_listStyle = new QComboBox(this);
    m_listStyle->addItems({QStringLiteral("filled point"), QStringLiteral("empty point")});
    m_imageButton = new QToolButton(this);
    m_imageButton->setText(QStringLiteral("Image"));

    addToolBar(m_toolBar);
    setCentralWidget(m_editor);
    m_toolBar->addWidget(m_colorButton);
    m_toolBar->addWidget(m_fontButton);
    m_toolBar->addWidget(m_zoom);
    m_toolBar->addWidget(m_bold);
    m_toolBar->addWidget(m_italic);
    m_toolBar->addWidget(m_underline);
    m_toolBar->addWidget(m_listStyle);
    m_toolBar->addWidget(m_imageButton);

    // open() returns at once and the choice arrives later through colorSelected; the font dialog
    // works the same way. Both dialogs are made once and reused, so they live as long as the
    // window.
    connect(m_colorButton, &QToolButton::clicked, m_colorDialog, [this] { m_colorDialog->open(); });
    connect(m_colorDialog, &QColorDialog::colorSelected, this, &testTextView::textColor);
    connect(m_fontButton, &QToolButton::clicked, m_fontDialog, [this] { m_fontDialog->open(); });
    connect(m_fontDialog, &QFontDialog::fontSelected, this, &testTextView::textFont);
    connect(m_zoom, &QLineEdit::returnPressed, this, &testTextView::textZoom);
    connect(m_bold, &QToolButton::clicked, this, &testTextView::textBold);
    connect(m_italic, &QToolButton::clicked, this, &testTextView::textItalic);
    connect(m_underline, &QToolButton::clicked, this, &testTextView::textUnderline);
    // activated also fires when the user picks the entry already shown, which currentIndexChanged
    // would not. textListStyle relies on that to dissolve a list.
    connect(m_listStyle, QOverload<int>::of(&QComboBox::activated), this, &testTextView::textListStyle);
    connect(m_imageButton, &QToolButton::clicked, this, &testTextView::insertImage);
}

testTextView::~testTextView() = default;

void testTextView::mergeFormat(const QTextCharFormat& format)
{
    // The format carries only the properties its caller set, so merging keeps the others: making
    // red text bold leaves it red. The cursor changes the selected text, the editor's own merge
    // also covers what is typed next.
    QTextCursor cursor = m_editor->textCursor();
    cursor.mergeCharFormat(format);
    m_editor->mergeCurrentCharFormat(format);
}

void testTextView::textColor(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    mergeFormat(format);
}

void testTextView::textFont(const QFont& font)
{
    QTextCharFormat format;
    format.setFont(font);
    mergeFormat(format);
    // Text with a font of its own does not follow the editor's font. The cursor is kept so that
    // textZoom can scale this passage, and Qt moves it along with later edits.
    m_fontFragments.append(m_editor->textCursor());
}

void testTextView::textBold()
{
    QTextCharFormat format;
    // clicked comes after the button has toggled, so isChecked() is already the wanted state.
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

void testTextView::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_italic->isChecked());
    mergeFormat(format);
}

void testTextView::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(m_underline->isChecked());
    mergeFormat(format);
}

void testTextView::textZoom()
{
    bool ok = false;
    // The input is a multiplier, not a percentage. Text that is no plain number, such as "100%",
    // gives 0, which leaves the sizes below unchanged.
    double factor = m_zoom->text().toDouble(&ok);
    if (!ok)
        factor = 0.0;
    factor = qBound(0.0, factor, 30.0);
    QFont font = m_editor->font();
    // The factor applies to the present size, so zooms add up: 10 pt times 1.5 is 15, and once
    // more 22, as the fraction is cut. A result below 1 is not applied.
    const int size = int(font.pointSize() * factor);
    if (size >= 1) {
        font.setPointSize(size);
        m_editor->setFont(font);
    }
    // The field shows the editor's size relative to the application font: 15 pt against 10 pt
    // reads "150%". A font sized in pixels reports -1 point, hence the guard on the division.
    const int appSize = QApplication::font().pointSize();
    m_zoom->setText(QStringLiteral("%1%").arg(appSize > 0 ? m_editor->font().pointSize() * 100 / appSize : 0));

    // The loop runs over a copy because it removes entries from the member list.
    const QList<QTextCursor> fragments = m_fontFragments;
    for (const QTextCursor& fragment : fragments) {
        QTextCharFormat format = fragment.charFormat();
        QFont fragmentFont = format.font();
        // A passage whose font equals the editor's needs no scaling of its own any more and is
        // forgotten.
        if (fragmentFont == m_editor->font()) {
            m_fontFragments.removeOne(fragment);
            continue;
        }
        const int fragmentSize = int(fragmentFont.pointSize() * factor);
        if (fragmentSize >= 1)
            fragmentFont.setPointSize(fragmentSize);
        format.setFont(fragmentFont);
        QTextCursor cursor = fragment;
        cursor.mergeCharFormat(format);
        // Selects the passage in the editor so that the merge on the next line acts on it; the
        // selection stays there afterwards.
        m_editor->setTextCursor(cursor);
        m_editor->mergeCurrentCharFormat(format);
    }
}

void testTextView::textListStyle(int index)
{
    const QTextListFormat::Style style = index == 0   ? QTextListFormat::ListDisc
                                         : index == 1 ? QTextListFormat::ListCircle
                                                      : QTextListFormat::ListStyleUndefined;
    QTextCursor cursor = m_editor->textCursor();
    if (QTextList* list = cursor.currentList()) {
        // Must be read before setFormat overwrites it; otherwise old and new style would always
        // compare equal and the list would only dissolve.
        const QTextListFormat::Style previous = list->format().style();
        QTextListFormat fresh;
        // When an item leaves a list, Qt adds the list's indent to the paragraph. Zero keeps the
        // freed paragraphs from staying indented.
        fresh.setIndent(0);
        fresh.setStyle(style);
        list->setFormat(fresh);
        // Runs from the end because each removal shifts the items behind it, which would make a
        // forward loop skip some.
        for (int i = list->count() - 1; i >= 0; --i)
            list->removeItem(i);
        // Choosing the style the list has dissolves it.
        if (previous != style)
            cursor.createList(style);
        return;
    }
    cursor.createList(style);
}

void testTextView::insertImage()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Select an image"), QStringLiteral("."));
    // An empty name means that the file dialog was cancelled.
    if (file.isEmpty())
        return;
    const QUrl name(QStringLiteral("file://%1").arg(file));
    QImageReader reader(file);
    // The content decides here, unlike for dropped files: a PNG picture named ".txt" is still
    // inserted.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // Resource and image format must carry the same name, or the document would not find the
    // picture for this place in the text.
    m_editor->document()->addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    // Width and height fix the shown size to the picture's own pixels.
    format.setWidth(image.width());
    format.setHeight(image.height());
    format.setName(name.toString());
    m_editor->textCursor().insertImage(format);
}

testTextView* showTestTextView()
{
    auto* view = new testTextView(nullptr);
    view->show();
    return view;
}
