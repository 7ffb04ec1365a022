// Splitters in both looks: the divider position round-trips through the
// local settings ("pos", "<screen>.SPLIT_V.<name>", "position/extent") and
// survives stored values that are not what they should be; the user drags
// the bar with the mouse (the native look captures and clips the mouse and
// frees it when the drag ends or is cancelled); a double click on the Qt
// handle collapses and restores.
#include "frame_support.h"

#include "widget/splitter/s3splitter.h"
#include "widget/splitter/s3splitterwin.h"

#include <core/s3localconfig.h>
#include <core/s3user.h>

#include <platform/scrollbar.h>

#include "../../../support/testsupport.h"

#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A move with the left button held (QTest's move carries no buttons).
void dragTo(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

const char* const kKey = "kunde.lay.SPLIT_V.split1";

class Splitter : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        m_savedDir = s3User::instance()->settingsDir();
        s3User::instance()->setSettingsDir(s3String("prod"));
        config = new s3LocalConfig(dir.filePath("local.ini"));
        s3EventModel::setWidgetSettingsStore(config);
        model = new RecordingModel;
        model->setLayoutFile(s3String("kunde.lay"), false);
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 460, 300));
    }
    void TearDown() override
    {
        delete frame;
        s3EventModel::setWidgetSettingsStore(nullptr);
        delete config;
        s3User::instance()->setSettingsDir(m_savedDir);
    }

    bool native() const { return GetParam() == Look::Native; }

    // A side-by-side splitter of 400 by 200 with panes of 150 and 244 pixels.
    s3IWidget* makeSplitter()
    {
        info.m_name = s3String("split1");
        info.m_eventModel = model;
        if (native()) {
            auto* s = new s3SplitterWin(frame, QRect(10, 10, 400, 200), true, false);
            s->setChildInfo(info);
            for (int w : {150, 244}) {
                auto* pane = new s3Pane(s);
                pane->setGeometry(QRect(0, 0, w, 200));
                pane->create();
                pane->show();
            }
            s->initPanes();
            s->show();
            return s;
        }
        auto* s = new s3Splitter(frame, QRect(10, 10, 400, 200), true, false);
        s->setChildInfo(info);
        for (int i = 0; i < 2; ++i) {
            auto* pane = new s3Pane(s);
            s->addWidget(pane);
            pane->show();
        }
        s->setSizes({150, 244});
        s->setupStretch();
        s->show();
        return s;
    }
    int position(s3IWidget* s) const
    {
        return native() ? static_cast<s3SplitterWin*>(s)->position() : static_cast<s3Splitter*>(s)->position();
    }
    // The first paint reads the stored position.
    void paintOnce(s3IWidget* s)
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        shownWidget(s)->repaint();
        QCoreApplication::processEvents();
    }
    s3String stored() const
    {
        s3String value;
        config->readScreenSetting(s3String("pos"), s3String(kKey), value);
        return value;
    }

    QTemporaryDir dir;
    s3LocalConfig* config = nullptr;
    RecordingModel* model = nullptr;
    s3DocWindow* frame = nullptr;
    s3ChildInfo info;

private:
    s3String m_savedDir;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, Splitter, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Splitter, ThePositionRoundTripsAndSurvivesBadStoredValues)
{
    struct Case
    {
        const char* stored;
        int qt;
        int native;
    } cases[] = {
        {"", 150, 150},
        {"120/900", 120, 120},
        {"500", 200, 200},
        {"-500", 150, 150},
        {"abc", 0, 0},
        {"5/0/7", 5, 5},
        {"//", 150, 150},
        {"99999/1", 394, 395},
        {"99999999999", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        config->writeScreenSetting(s3String("pos"), s3String(kKey), s3String(c.stored));
        s3IWidget* s = makeSplitter();
        paintOnce(s);
        const int expected = native() ? c.native : c.qt;
        EXPECT_EQ(position(s), expected);
        delete s;
        EXPECT_EQ(stored(), QString("%1/400").arg(expected)) << "written back at destruction";
    }
    // A splitter closed before its first paint keeps what was stored.
    config->writeScreenSetting(s3String("pos"), s3String(kKey), s3String("77/400"));
    delete makeSplitter();
    EXPECT_EQ(stored(), QString("77/400"));
}

TEST_P(Splitter, TheUserDragsTheBar)
{
    s3IWidget* s = makeSplitter();
    paintOnce(s);
    ASSERT_EQ(position(s), 150);
    if (!native()) {
        QSplitterHandle* handle = static_cast<s3Splitter*>(s)->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        dragTo(handle, grip + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(60, 0));
        EXPECT_EQ(position(s), 210);
        delete s;
        EXPECT_EQ(stored(), QString("210/400"));
        return;
    }
    auto* splitter = static_cast<s3SplitterWin*>(s);
    QWidget* shown = shownWidget(s);
    // The bar is drawn: a shadow column, then the face.
    const QImage image = shown->grab().toImage();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_EQ(image.pixelColor(150, 100), QColor(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow)));
    const QPoint grip(153, 100);
    QTest::mousePress(shown, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_TRUE(splitter->isDragging());
    EXPECT_EQ(GetCapture(), hwndOf(s));
    RECT clip{};
    GetClipCursor(&clip);
    const QRect screen = s->screenFrameGeometry();
    EXPECT_EQ(QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)), screen)
        << "the mouse stays inside the splitter";
    dragTo(shown, grip + QPoint(60, 0));
    QTest::mouseRelease(shown, Qt::LeftButton, Qt::NoModifier, grip + QPoint(60, 0));
    EXPECT_FALSE(splitter->isDragging());
    EXPECT_EQ(position(s), 210);
    EXPECT_EQ(GetCapture(), nullptr);
    GetClipCursor(&clip);
    EXPECT_GT(clip.right - clip.left, screen.width()) << "the clip is freed";
    EXPECT_EQ(splitter->children().value(1)->geometry().left(), 216) << "the second pane follows the bar";

    // A drag whose capture is taken away ends and frees the mouse.
    QTest::mousePress(shown, Qt::LeftButton, Qt::NoModifier, QPoint(213, 100));
    ASSERT_TRUE(splitter->isDragging());
    SendMessageW(hwndOf(s), WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(splitter->isDragging());
    GetClipCursor(&clip);
    EXPECT_GT(clip.right - clip.left, screen.width());
    EXPECT_EQ(position(s), 210);
    delete s;
}

TEST(SplitterHandle, DoubleClickCollapsesAndRestores)
{
    auto* frame = makeFrame(Look::Qt);
    auto* s = new s3Splitter(frame, QRect(10, 10, 400, 200), true, true);
    for (int i = 0; i < 2; ++i) {
        auto* pane = new s3Pane(s);
        s->addWidget(pane);
        pane->show();
    }
    s->setSizes({150, 244});
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->window()));
    s->repaint();
    QSplitterHandle* handle = s->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_EQ(s->position(), 0) << "collapsed to the minimum";
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::AltModifier, grip);
    EXPECT_EQ(s->position(), 0) << "Alt at the minimum does nothing";
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_EQ(s->position(), 150) << "restored to the remembered place";
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::AltModifier, grip);
    EXPECT_EQ(s->position(), 394) << "Alt collapses to the maximum";
    EXPECT_EQ(s->contentsMargins().top(), 3) << "the top line's margin";
    delete frame;
}
