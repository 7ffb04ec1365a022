// The window menu's costs on the focus-change path: the model sets the enabled
// state of all 111 items of a window (ten menus in the menu bar, a tool bar of
// twenty of the items, a form of 60 fields), a third of them changing each
// time; beside a plain QMenu bar with the same actions whose tool buttons
// follow their actions the Qt way (QToolButton::setDefaultAction).
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "model/s3eventmodel.h"
#include "widget/s3widget.h"
#include "widget/toolbar/s3toolbar.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Builds two windows of the same shape, one from the client's menu, tool bar and field classes and
// one from plain Qt, and switches the enabled state of their items round by round. enabledIn gives
// both the same pattern, so the ratio printed at the end compares equal work. The windows are
// built and shown before the loops, and no events are processed inside them: what is timed is the
// setting itself, not the repainting that may follow.
constexpr int kItems = 111;
constexpr int kMenus = 10;
constexpr int kButtons = 20;
constexpr int kFields = 60;

// Whether item i is enabled in round r: a third of the items change each round.
bool enabledIn(int i, long round)
{
    // Items 0, 3, 6 up to 108, 37 in all, are enabled in even rounds and disabled in odd ones. The
    // other 74 stay enabled, so their calls change nothing.
    return i % 3 != 0 || round % 2 == 0;
}

// Drops every event it gets, so no program logic adds to the times.
class SilentModel : public s3EventModel
{
public:
    void recvEvent(s3Event&) override {}
};

struct WindowWithMenu
{
    // The members are initialised in the order they are declared: the frame needs the model and
    // the menu needs the frame.
    SilentModel* model = new SilentModel;
    s3DocWindow* frame = new s3DocWindow(model);
    s3Menu* top = new s3Menu(frame);
    std::vector<int> ids;

    WindowWithMenu()
    {
        frame->setFrameGeometry(QRect(0, 0, 1200, 900));
        frame->setWindowMenu(top);
        top->setChildInfo(record(s3String("TOP")), nullptr);
        std::vector<s3Menu*> menus;
        for (int m = 0; m < kMenus; ++m) {
            s3Menu* menu = top->addSubMenu(s3String("Menü %1").arg(m));
            menu->setChildInfo(record(s3String("Menu%1").arg(m)), top);
            menus.push_back(menu);
        }
        // Dealt out in turn, so item 23 lands in menu 3, and menu 0 gets 12 items where the others
        // get 11. ids keeps the items' order, so ids[i] belongs to item i.
        for (int i = 0; i < kItems; ++i)
            ids.push_back(menus[i % kMenus]
                              ->addItem(record(s3String("Item%1").arg(i)), s3String("Eintrag %1").arg(i), {}, s3String())
                              ->id());
        s3ToolBar* bar = s3AddFrameToolBar(frame, 1, Qt::ToolButtonIconOnly, false, false);
        s3String error;
        // The buttons carry the names of items 0, 5, 10 up to 95. Seven of these twenty are
        // multiples of 3 and change each round.
        for (int i = 0; i < kButtons; ++i)
            s3AddToolBarButton(bar, record(s3String("Item%1").arg(i * 5)), s3String(), true, s3String(), s3String(),
                               s3String(), nullptr, error);
        for (int i = 0; i < kFields; ++i) {
            // Ten fields to a row: field 23 sits at x 345, y 136.
            auto* field = new s3Widget<s3LineEditKind>(frame);
            field->setGeometry((i % 10) * 115, 80 + (i / 10) * 28, 110, 24);
        }
        frame->show();
    }
    ~WindowWithMenu() { delete frame; }
    s3ChildInfo record(const s3String& name) const
    {
        s3ChildInfo info;
        info.m_name = name;
        info.m_eventModel = model;
        // No id is given here; the items' ids are read back from what addItem returns.
        info.m_itemId = -1;
        return info;
    }
};

struct PlainWindow
{
    QMainWindow window;
    std::vector<QAction*> actions;

    PlainWindow()
    {
        window.setGeometry(0, 0, 1200, 900);
        std::vector<QMenu*> menus;
        for (int m = 0; m < kMenus; ++m)
            menus.push_back(window.menuBar()->addMenu(QStringLiteral("Menü %1").arg(m)));
        for (int i = 0; i < kItems; ++i)
            actions.push_back(menus[i % kMenus]->addAction(QStringLiteral("Eintrag %1").arg(i)));
        QToolBar* bar = window.addToolBar(QStringLiteral("bar"));
        for (int i = 0; i < kButtons; ++i) {
            auto* button = new QToolButton(bar);
            // The same items as in the other window's tool bar. The button takes over its action's
            // enabled state, so the loop needs to set the action only.
            button->setDefaultAction(actions[i * 5]);
            bar->addWidget(button);
        }
        auto* central = new QWidget(&window);
        for (int i = 0; i < kFields; ++i)
            (new QWidget(central))->setGeometry((i % 10) * 115, (i / 10) * 28, 110, 24);
        window.setCentralWidget(central);
        window.show();
    }
};

void WindowMenuEnablement111(benchmark::State& state)
{
    WindowWithMenu w;
    long round = 0;
    for (auto _ : state) {
        // Counted up first, so the loop begins with an odd round, which disables the changing
        // third.
        ++round;
        // setItemDisabled takes the opposite sense, hence the negation.
        for (int i = 0; i < kItems; ++i)
            w.top->setItemDisabled(w.ids[i], !enabledIn(i, round));
    }
}
BENCHMARK(WindowMenuEnablement111)->Unit(benchmark::kMicrosecond);

void PlainQMenuEnablement111(benchmark::State& state)
{
    PlainWindow w;
    long round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kItems; ++i)
            w.actions[i]->setEnabled(enabledIn(i, round));
    }
}
BENCHMARK(PlainQMenuEnablement111)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("Enablement of a window menu of 111 items with its tool bar over a plain QMenu (goal <= 1.5x)",
                                 "WindowMenuEnablement111", "PlainQMenuEnablement111");
    });
}
