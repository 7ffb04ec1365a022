#include "testaus/s3testdragdrop.h"
#include "s3testsplitter.h"

#include "console_support.h"
#include "../../support/scripteddrag.h"
#include "widget/dragdrop/s3dragcontent.h"

#include <core/s3testflagset.h>
#include <platform/qtdrag.h>

#include <QComboBox>
#include <QDrag>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// The developer windows built on plain Qt widgets: they look the same in
// either look of the session, so each test opens them from the console of
// the native one and drives them with mouse, keyboard and drags.
class QtTestWindows : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
    }

    template <typename Window>
    Window* opened()
    {
        Window* found = nullptr;
        waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<Window*>(w); window != nullptr && window->isVisible())
                    found = window;
            return found != nullptr;
        });
        return found;
    }
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    QString imageFile(const QString& name)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // A person's drag of the data onto the widget, dropped at its centre.
    static Qt::DropAction dragOnto(QWidget* target, QMimeData* data)
    {
        ScriptedDrag script([target](ScriptedDrag& drag) {
            drag.moveTo(target, target->rect().center());
            return drag.drop();
        });
        QWidget source;
        auto* qdrag = new QDrag(&source);
        qdrag->setMimeData(data);
        return RunDragLoop(qdrag, Qt::CopyAction);
    }
    QTemporaryDir m_files;
};

QStringList tableRow(QTableWidget* table, const QString& format)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == format)
            return {table->item(row, 0)->text(), table->item(row, 1)->text()};
    return {};
}

} // namespace

TEST_P(QtTestWindows, DropWindowListsTheFormatsOfADragAndShowsWhatADropDelivers)
{
    ASSERT_NE(m_console, nullptr);
    chooseFromMenu(m_console, "QtDragDrop");
    testDropWindow* window = opened<testDropWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->width(), 640);
    EXPECT_GE(window->height(), 480);
    EXPECT_EQ(window->dropArea()->height(), 120);
    testDropArea* area = window->dropArea();
    EXPECT_EQ(area->backgroundRole(), QPalette::Dark);

    // HTML first: the label shows it as rich text; then 40 files, listed by
    // their paths (the first 32 only), still in the rich-text format.
    auto* html = new QMimeData;
    html->setHtml(QStringLiteral("<b>fett</b>   und\n breit"));
    EXPECT_EQ(dragOnto(area, html), Qt::CopyAction);
    EXPECT_EQ(area->textFormat(), Qt::RichText);
    EXPECT_EQ(tableRow(window->formatsTable(), "text/html").value(1), QStringLiteral("<b>fett</b> und breit"));

    QList<QUrl> urls;
    for (int i = 1; i <= 40; ++i)
        urls << QUrl::fromLocalFile(file(QStringLiteral("datei%1.txt").arg(i), "text"));
    auto* files = new QMimeData;
    files->setUrls(urls);
    dragOnto(area, files);
    EXPECT_TRUE(area->text().startsWith(urls.at(0).path() + "\n"));
    EXPECT_TRUE(area->text().contains("datei32.txt\n"));
    EXPECT_FALSE(area->text().contains("datei33.txt"));
    EXPECT_EQ(area->textFormat(), Qt::RichText);
    const QString listed = tableRow(window->formatsTable(), "text/uri-list").value(1);
    EXPECT_EQ(listed.count(' '), 32) << listed.toStdString();
    EXPECT_TRUE(listed.endsWith("datei32.txt ")) << listed.toStdString();

    // A picture among the files shows, found by its content: the text file
    // named ".png" before it is no picture.
    auto* pictures = new QMimeData;
    pictures->setUrls({QUrl::fromLocalFile(file("kein.png", "only text")),
                       QUrl::fromLocalFile(imageFile("bild.dat"))});
    dragOnto(area, pictures);
    EXPECT_EQ(area->pixmap(Qt::ReturnByValue).size(), QSize(8, 6));
    EXPECT_EQ(area->backgroundRole(), QPalette::Dark);
    screenshotOf(window, "dragdrop.png");

    // Formats without their own rule show their first bytes; the system's own
    // record shows its drag; white-space text shows its bytes.
    auto* other = new QMimeData;
    s3DragContent lines(s3String("DRAG_LINES"), Qt::CopyAction, s3String("Zeile"), s3String());
    lines.setData(s3String("Kunde 4711"));
    lines.toMimeData(other);
    other->setData("application/x-raw", QByteArray("\x0a\xff\x00", 3));
    other->setData("text/plain", " \t ");
    dragOnto(area, other);
    EXPECT_EQ(tableRow(window->formatsTable(), "application/x-raw").value(1), QStringLiteral("0A FF 00 "));
    EXPECT_EQ(tableRow(window->formatsTable(), "text/plain").value(1), QStringLiteral("20 09 20 "));
    const QString record = tableRow(window->formatsTable(), s3VozuGUIDragDropData::formatName()).value(1);
    EXPECT_EQ(record, QStringLiteral("dragAction: DRAG_LINES\nrowIndex: -1\nlogicalColumnIndex: -1\ndata: Kunde 4711"));
    // Text without HTML or URLs shows as plain text, white space and all.
    EXPECT_EQ(area->text(), QStringLiteral(" \t "));

    auto* nothing = new QMimeData;
    nothing->setData("application/x-raw", "x");
    dragOnto(area, nothing);
    EXPECT_EQ(area->text(), QStringLiteral("Cannot display data"));
    window->updateFormatsTable(nullptr);
    EXPECT_EQ(window->formatsTable()->rowCount(), 0);
}

TEST_P(QtTestWindows, TextViewFormatsZoomsListsAndTakesDrops)
{
    ASSERT_NE(m_console, nullptr);
    chooseFromMenu(m_console, "QtTextView");
    testTextView* view = opened<testTextView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Qt TextView"));
    EXPECT_EQ(view->size(), QSize(600, 480));
    testTextEdit* editor = view->editor();
    view->activateWindow();

    // Bold typed after "B": the format goes on with the typing.
    QToolButton* bold = nullptr;
    for (auto* button : view->findChildren<QToolButton*>())
        if (button->text() == QLatin1String("B"))
            bold = button;
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    QTest::keyClicks(editor, QStringLiteral("fett"));
    EXPECT_EQ(editor->currentCharFormat().fontWeight(), QFont::Bold);

    // Zoom: "100%" reads as no number and changes nothing; 2 doubles, twice.
    QLineEdit* zoom = view->zoomField();
    const int points = editor->font().pointSize();
    editor->setFont(QApplication::font());
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_EQ(zoom->text(), QStringLiteral("100%"));
    for (const char* shows : {"200%", "400%"}) {
        QTest::keyClick(zoom, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(zoom, QStringLiteral("2"));
        QTest::keyClick(zoom, Qt::Key_Return);
        EXPECT_EQ(zoom->text(), QString::fromLatin1(shows));
    }
    EXPECT_EQ(editor->font().pointSize(), QApplication::font().pointSize() * 4);
    Q_UNUSED(points);

    // "filled point" makes a disc list; chosen again it dissolves the list.
    QComboBox* styles = view->listStyleBox();
    const auto choose = [styles](int index) {
        styles->showPopup();
        QAbstractItemView* list = styles->view();
        ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
        // The entry is chosen by the keyboard in the open list.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !list->isVisible(); }));
    };
    choose(0);
    ASSERT_NE(editor->textCursor().currentList(), nullptr);
    EXPECT_EQ(editor->textCursor().currentList()->format().style(), QTextListFormat::ListDisc);
    choose(0);
    EXPECT_EQ(editor->textCursor().currentList(), nullptr);
    screenshotOf(view, "textview.png");

    // Dropped images are named by one counter; a dropped text file ends at its NUL byte.
    auto* image = new QMimeData;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    image->setImageData(red);
    const int before = editor->toHtml().count("dropped_image_");
    dragOnto(editor->viewport(), image);
    EXPECT_EQ(editor->toHtml().count("dropped_image_"), before + 1);
    const QRegularExpression name(QStringLiteral("dropped_image_(\\d+)"));
    const int first = name.match(editor->toHtml()).captured(1).toInt();
    EXPECT_FALSE(editor->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("dropped_image_%1").arg(first))).isNull());

    auto* textFile = new QMimeData;
    textFile->setUrls({QUrl::fromLocalFile(file("notiz.txt", QByteArray("vor dem Ende\0dahinter", 21)))});
    dragOnto(editor->viewport(), textFile);
    EXPECT_TRUE(editor->toPlainText().contains("vor dem Ende"));
    EXPECT_FALSE(editor->toPlainText().contains("dahinter"));

    // A text file named ".png" is taken for an image by its name and inserts nothing.
    const QString text = editor->toPlainText();
    auto* fake = new QMimeData;
    fake->setUrls({QUrl::fromLocalFile(file("falsch.png", "kein Bild"))});
    dragOnto(editor->viewport(), fake);
    EXPECT_EQ(editor->toPlainText(), text);
}

TEST_P(QtTestWindows, SplitterCollapsesItsTreeAndPagesPreviewTogether)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_files.path()));
    const QString plain = file("brief.txt", "Sehr geehrte Damen und Herren,\nanbei die Rechnung.\n");
    file("seite.html", "<html><body><h1>Titel</h1><p>Absatz</p></body></html>");
    testSplitter* window = showTestSplitter();
    QDir::setCurrent(previous);
    window->resize(900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // A double click on a file opens it as a page titled with its path.
    QTreeView* tree = window->tree();
    auto* files = qobject_cast<QFileSystemModel*>(tree->model());
    ASSERT_NE(files, nullptr);
    const auto open = [&](const QString& path) {
        QModelIndex index;
        ASSERT_TRUE(waitFor([&] {
            index = files->index(path);
            tree->scrollTo(index);
            return index.isValid() && !tree->visualRect(index).isEmpty();
        }));
        const QPoint at = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    };
    open(plain);
    QTabWidget* tabs = window->tabs();
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 1; }));
    EXPECT_EQ(tabs->tabText(0), plain);
    auto* page = qobject_cast<TextWithPaginater*>(tabs->widget(0));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->editor()->toPlainText().startsWith("Sehr geehrte"));
    EXPECT_TRUE(page->preview()->isHidden());
    open(m_files.filePath("seite.html"));
    ASSERT_TRUE(waitFor([&] { return tabs->count() == 2; }));
    auto* html = qobject_cast<TextWithPaginater*>(tabs->widget(1));
    EXPECT_EQ(html->editor()->toPlainText().trimmed(), QStringLiteral("Titel\nAbsatz"));

    // "Page Split" from the context menu switches the previews of all pages.
    QTimer::singleShot(0, [window] {
        QMenu* menu = window->contextMenu();
        waitFor([menu] { return menu->isVisible(); });
        const QRect entry = menu->actionGeometry(menu->actions().at(0));
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(window, &event);
    EXPECT_FALSE(page->preview()->isHidden());
    EXPECT_FALSE(html->preview()->isHidden());
    screenshotOf(window, "splitter.png");

    // Closing a tab frees its page.
    QPointer<TextWithPaginater> closed(page);
    QTabBar* bar = tabs->tabBar();
    QWidget* close = bar->tabButton(0, QTabBar::RightSide);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(tabs->count(), 1);

    // The handle: a double click collapses the tree, the next brings it back.
    QSplitterHandle* handle = window->handle(1);
    ASSERT_NE(handle, nullptr);
    window->setSizes({180, 720});
    const int width = window->sizes().at(0);
    ASSERT_GT(width, 0);
    QTest::mouseDClick(handle, Qt::LeftButton);
    EXPECT_EQ(window->sizes().at(0), 0);
    QTest::mouseDClick(handle, Qt::LeftButton);
    EXPECT_EQ(window->sizes().at(0), width);
}

INSTANTIATE_TEST_SUITE_P(Looks, QtTestWindows, ::testing::Values(Look::Native, Look::Qt), lookTestName);
