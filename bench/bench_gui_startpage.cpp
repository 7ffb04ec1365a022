// From a click on the command overview's start-page button to the start page
// painted, beside a bare QWebEngineView loading the same page from the same
// loopback web server. Each round starts from another page of the server, as
// a clerk comes back to the start page (untimed); a round ends when the page
// has loaded and the view has rendered a frame of it.
// Needs a display with OpenGL: run under xvfb-run.
#include "buildpaths.h"
#include "guibenchmain.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "widget/toolbar/s3toolbar.h"
#include "s3webengineview.h"
#include "widget/browser/s3browser.h"

#include <erpserver.h>
#include <erpweb.h>

#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QWebEngineView>

#include <memory>

namespace {

struct Fixture
{
    std::shared_ptr<erpShared> shared = std::make_shared<erpShared>();
    std::unique_ptr<erpWebServer> web;
    QPointer<commandOverviewEventModel> overview;
    QWebEngineView* startPage = nullptr;
    QToolButton* button = nullptr;
    std::unique_ptr<QWebEngineView> bare;
    QString url;
    // The local settings and the engine's profile beside them, not in the working folder.
    QTemporaryDir local;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Waits for the view's next finished load of the address, then renders it once.
bool loadedAndPainted(QWebEngineView* view, const QString& url, const std::function<void()>& start)
{
    QEventLoop loop;
    bool ok = false;
    const auto connection = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool done) {
        if (view->url().toString() == url) {
            ok = done;
            loop.quit();
        }
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    QObject::disconnect(connection);
    if (ok)
        view->grab();
    return ok;
}

void toOtherPage(QWebEngineView* view)
{
    const QString other = fixture().web->baseUrl() + QStringLiteral("/news.html");
    loadedAndPainted(view, other, [view, other] { view->load(QUrl(other)); });
}

void BM_StartPageFromTheOverviewsButton(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        toOtherPage(f.startPage);
        state.ResumeTiming();
        if (!loadedAndPainted(f.startPage, f.url, [&f] { QTest::mouseClick(f.button, Qt::LeftButton); })) {
            state.SkipWithError("the start page did not load");
            return;
        }
    }
}
BENCHMARK(BM_StartPageFromTheOverviewsButton)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void BM_SamePageInABareView(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        toOtherPage(f.bare.get());
        state.ResumeTiming();
        if (!loadedAndPainted(f.bare.get(), f.url, [&f] { f.bare->load(QUrl(f.url)); })) {
            state.SkipWithError("the page did not load");
            return;
        }
    }
}
BENCHMARK(BM_SamePageInABareView)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

int prepare()
{
    Fixture& f = fixture();
    s3String error;
    if (!s3TempDirCreate(&error))
        return 1;
    bool fatal = false;
    if (!f.local.isValid() || !s3Settings::initLocalSettingsDir(s3String(f.local.path()), &fatal, &error))
        return 1;
    s3RegisterWebView();
    // The Qt look: its tool bar's button is what the clerk clicks.
    glob::testFlags()->insert(491);
    f.web = std::make_unique<erpWebServer>(f.shared.get(), sourcePath("data/demo/web"));
    QString text;
    if (!f.web->listen(0, &text))
        return 2;
    f.url = f.web->baseUrl() + QStringLiteral("/start.html");
    s3CommandSettings settings;
    settings.showStartPage = true;
    settings.setStartPageURL(f.url);
    s3EventModel* model = nullptr;
    if (!s3OpenCommandOverview(settings, model, error))
        return 3;
    f.overview = qobject_cast<commandOverviewEventModel*>(model);
    f.overview->setQuitOnDelete(false);
    s3Browser* pane = f.overview->findBrowser();
    // The pane makes its view once the window has been painted.
    QElapsedTimer waited;
    waited.start();
    while (pane != nullptr && pane->browserView() == nullptr && waited.elapsed() < 30000)
        QTest::qWait(10);
    if (pane == nullptr || pane->browserView() == nullptr)
        return 4;
    f.startPage = qobject_cast<QWebEngineView*>(pane->browserView()->qWidget());
    const s3Action* action = f.overview->aktFrameWindowMenu()->findAction(s3Literal("ViewStartPage"));
    for (s3ToolBar* bar : f.overview->aktFrame()->qObject()->findChildren<s3ToolBar*>())
        if (action != nullptr && f.button == nullptr)
            f.button = bar->findButton(action->id());
    if (f.startPage == nullptr || f.button == nullptr)
        return 5;
    // Both views the same size, both shown, each warmed up by one load.
    f.bare = std::make_unique<QWebEngineView>();
    f.bare->resize(f.startPage->size());
    f.bare->show();
    loadedAndPainted(f.startPage, f.url, [] {});
    loadedAndPainted(f.bare.get(), f.url, [&f] { f.bare->load(QUrl(f.url)); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt's shader cache would go into the user's home (~/.cache); both views
    // keep their compiled shaders in memory for the process anyway.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    return runGuiBenchmarks(argc, argv, prepare, [](const RatioReporter& reporter) {
        const double overview = reporter.time("BM_StartPageFromTheOverviewsButton/iterations:30/real_time");
        const double bare = reporter.time("BM_SamePageInABareView/iterations:30/real_time");
        if (overview > 0 && bare > 0)
            std::printf("start page from a click: %.1f ms, bare view %.1f ms, ratio %.2fx (goal <= 1.2x)\n", overview,
                        bare, overview / bare);
        std::fflush(stdout);
        // The pages go before the application and its web profile.
        Fixture& f = fixture();
        f.bare.reset();
        if (!f.overview.isNull())
            delete f.overview->aktFrame();
        delete f.overview.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s3TempDirRemove();
    });
}
