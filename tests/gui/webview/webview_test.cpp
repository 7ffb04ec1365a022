// The web view kind: made through its maker once its library registered it,
// a Qt widget in both looks, placed and shown like every kind.
#include "s3clientlinkschemes.h"
#include "s3webengineview.h"

#include "frame/s3docwindow.h"
#include "s3globaloptions.h"
#include "widget/s3webviewmaker.h"

#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QTest>

#include "../../support/enginelifetime.h"
#include "../../support/runtempfolder.h"
#include "../../support/testsupport.h"

#include <gtest/gtest.h>

TEST(WebView, IsMadeThroughItsMakerAndStaysAQtWidget)
{
    EXPECT_EQ(s3MakeWebView(nullptr), nullptr) << "nothing before the library registers";
    s3RegisterWebView();
    for (bool native : {false, true}) {
        SCOPED_TRACE(native ? "native frame" : "Qt frame");
        auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, native);
        s3IWidget* view = s3MakeWebView(frame);
        ASSERT_NE(view, nullptr);
        EXPECT_NE(dynamic_cast<QWebEngineView*>(view->qWidget()), nullptr);
        EXPECT_FALSE(view->isNativeWindows()) << "a web view is a Qt widget in both looks";
        view->setText(s3String("ignored"));
        EXPECT_TRUE(view->text().isEmpty());
        view->setGeometry(QRect(5, 6, 200, 100));
        EXPECT_EQ(view->geometry(), QRect(5, 6, 200, 100));
        EXPECT_EQ(view->winId(), WId(0)) << "asking never makes a native Qt window";
        delete frame;
    }
    s3SetWebViewMaker(nullptr);
}

int main(int argc, char** argv)
{
    noSessionBusForTheTests();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // As the engine's documentation asks: before the application object.
    s3RegisterClientLinkSchemes();
    // Everything the run makes in the temporary folder goes with it.
    RunTempFolder runTemp(argv[0]);
    disableWebEngineSandboxWhereUnavailable();
    ::testing::InitGoogleTest(&argc, argv);
    glob::testFlags()->insert(191);
    // Read by the first web view: the pages' tests open the tools.
    glob::globalOptions()->enableWebEngineDeveloperTools = true;
    QApplication app(argc, argv);
    const int status = RUN_ALL_TESTS();
    s3TempDirRemove();
    checkLeaksWhileTheEngineLives();
    return status;
}
