// Windows opened from layouts of the client directory: the image container and
// the browser window, each built from its copy in the temporary folder.
#include "frame_support.h"
#include "generator_support.h"

#include "dialog/s3windowopeners.h"
#include "widget/image/s3bitmappane.h"
#include "model/s3eventmodel.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opens the picture window and the browser window in both looks and checks what appears, what
// comes back when a layout is missing or lacks its pane, and that no window is left behind. The
// fixture points the session's client directory at a fresh temporary folder, so a test finds just
// the layouts it writes there with writeClientLayout(). SetUp also counts the document windows
// already open, and newWindows() gives the difference to that number. TearDown puts back the
// client directory and the look flag, since both are global to the process.
class WindowOpeners : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // Kept in a member so that TearDown takes out the same flag that was put in.
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        m_oldClientDir = glob::session()->clientDir();
        glob::session()->setClientDir(m_dir.path());
        m_windowsBefore = documentWindows();
    }
    void TearDown() override
    {
        glob::session()->setClientDir(m_oldClientDir);
        glob::testFlags()->remove(m_lookFlag);
    }
    void writeClientLayout(const char* name, const char* text)
    {
        const QString path = m_dir.filePath(QStringLiteral("w32lay/") + s3CurrentLanguageDir() + name);
        // The temporary folder starts empty and opening a file for writing creates no folders, so
        // the folder of the finished path is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes when this function returns, which brings the text to disk before an
        // opener reads it.
        file.write(text);
    }
    static int documentWindows()
    {
        // A window closed with deleteLater() exists until its deferred delete is delivered; doing
        // that first keeps such windows out of the count.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (s3IWidget::toDocWindow(s3IWidgetOf(w)))
                ++n;
        return n;
    }
    int newWindows() const
    {
        return documentWindows() - m_windowsBefore;
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    s3String m_oldClientDir;
    int m_windowsBefore = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, WindowOpeners, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(WindowOpeners, TheImageContainerShowsTheImageUnderItsTitle)
{
    writeClientLayout("image.lay", "DIALOG NAME \"bild\" TEXT \"Bild\" GRID_LAYOUT 1;\n"
                                   "  IMAGE NAME \"imageContainer\" FILL_BOTH GRAB_BOTH;\n"
                                   "END\n");
    // Width and height differ, so a swapped size would fail the checks against 120 and 80.
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = m_dir.filePath("bild.png");
    ASSERT_TRUE(picture.save(file));

    // A QPointer, because Escape destroys the window during the test and a plain pointer would
    // dangle.
    QPointer<s3DocWindow> frame = s3OpenImageContainer(nullptr, file, s3Literal("Lieferschein 4711"));
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(QFile::exists(s3TempFilePath(s3Literal("var/image.lay")))) << "built from its copy";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    EXPECT_EQ(frame->windowTitle(), s3String("Lieferschein 4711"));
    s3IWidget* pane = widgetNamed(frame, "imageContainer");
    ASSERT_NE(pane, nullptr);
    auto* image = dynamic_cast<s3BitmapPane*>(pane);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmapSize(), QSize(120, 80));
    EXPECT_GE(pane->size().width(), 120) << "the pane takes the picture's size";
    EXPECT_GE(pane->size().height(), 80);
    // Escape closes it as the user expects of a picture window.
    frame->activateWindow();
    QTest::keyClick(inputWidget(frame), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return frame.isNull(); }));
    // Null already when Escape worked, and deleting null does nothing; otherwise this keeps the
    // window from reaching later tests.
    delete frame.data();
    EXPECT_EQ(newWindows(), 0);
}

TEST_P(WindowOpeners, AnImageContainerWithoutItsLayoutOpensNothing)
{
    glob::testFlags()->insert(199); // the missing file's error goes to the trace
    EXPECT_EQ(s3OpenImageContainer(nullptr, s3Literal("nirgends.png"), s3Literal("Bild")), nullptr);
    glob::testFlags()->remove(199);
    EXPECT_EQ(newWindows(), 0);
}

TEST_P(WindowOpeners, TheBrowserWindowGivesItsModelAndBrowserPaneOrMessage4918)
{
    const struct
    {
        const char* name;
        const char* text; // null: no file
        bool opens;
    } cases[] = {
        {"a layout with its browser pane",
         "FRAME NAME \"browser\" TEXT \"Hilfe\" GRID_LAYOUT 1;\n  BROWSER NAME \"browserContainer\" FILL_BOTH GRAB_BOTH;\nEND\n",
         true},
        {"a layout without a browser pane", "FRAME NAME \"browser\" GRID_LAYOUT 1;\n  STATIC TEXT \"leer\";\nEND\n", false},
        {"no layout", nullptr, false},
    };
    glob::testFlags()->insert(199);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder: without this the third case, which writes no file, would
        // find the layout of the second.
        QFile::remove(m_dir.filePath(QStringLiteral("w32lay/") + s3CurrentLanguageDir() + "browser.lay"));
        if (c.text)
            writeClientLayout("browser.lay", c.text);
        s3EventModel* model = nullptr;
        s3IWidget* pane = nullptr;
        s3String error;
        ASSERT_EQ(s3OpenBrowserWindow(model, pane, error), c.opens);
        if (!c.opens) {
            EXPECT_EQ(model, nullptr);
            EXPECT_EQ(pane, nullptr);
            EXPECT_EQ(error, s3GetMessageText(4918));
            EXPECT_EQ(newWindows(), 0) << "nothing of the window stays";
            continue;
        }
        ASSERT_NE(model, nullptr);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(error.isEmpty());
        // Watches the model without owning it and turns null when the model is destroyed.
        QPointer<s3EventModel> alive(model);
        s3DocWindow* frame = model->aktFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(pane->qObject()->objectName(), QString("browserContainer"));
        delete frame;
        EXPECT_TRUE(alive.isNull()) << "the model goes with its window";
    }
    glob::testFlags()->remove(199);
}
