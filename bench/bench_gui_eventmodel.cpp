// The event model's costs on its hot paths: a child looked up by name on a
// screen of 1,000 children beside a plain QHash lookup, and the menu work of a
// focus change on a window of 111 menu items: the focus moves between a table
// and a field, so that the table actions change, the server's screen sets the
// states of the other items by name (a third of them change each time), and
// the model updates its menu (the table actions and a window list of other
// open windows); beside setting the same states directly on the actions.
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "model/s3eventmodel.h"
#include "widget/s3widget.h"
#include "widget/table/s3tableqt.h"

#include <QApplication>
#include <QHash>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kChildren = 1000;
constexpr int kItems = 111;
constexpr int kOtherWindows = 6;

const char* const kTableActions[] = {
    "TabelleKopiereMarkierteZeilen", "TabelleZeileMarkieren", "TabelleSpalteMarkieren",
    "TabelleMarkierteSpalteVerschieben", "TabelleSpalteLock", "TableColOrderResetAll", "TabelleSpalteSortieren",
    "TabelleSpalteSortierenZusaetzlich", "TableColWidthMinimize", "TableColWidthReset", "TabelleZeileGeheZu"};

s3String childName(int i) { return s3String(QStringLiteral("feld%1").arg(i)); }

void ChildLookupByName1000(benchmark::State& state)
{
    s3EventModel model;
    for (int i = 0; i < kChildren; ++i) {
        s3ChildInfo child;
        child.m_name = childName(i);
        child.m_s3Item.m_s3ID = i;
        child.m_s3Item.m_s3Type = s3Literal("T");
        model.registerChildInfo(child, s3Literal("s3IWidget"));
    }
    std::vector<s3ChildNameKey> keys;
    for (int i = 0; i < kChildren; ++i)
        keys.push_back(s3ChildNameKey{childName((i * 7919) % kChildren), false});
    size_t k = 0;
    for (auto _ : state) {
        s3ChildInfo* found = nullptr;
        model.findChild(keys[k], found);
        benchmark::DoNotOptimize(found);
        k = (k + 1) % keys.size();
    }
}
BENCHMARK(ChildLookupByName1000);

void QHashLookupByName1000(benchmark::State& state)
{
    QHash<QString, s3ChildInfo> children;
    for (int i = 0; i < kChildren; ++i) {
        s3ChildInfo child;
        child.m_name = childName(i);
        children.insert(child.m_name, child);
    }
    std::vector<QString> keys;
    for (int i = 0; i < kChildren; ++i)
        keys.push_back(childName((i * 7919) % kChildren));
    size_t k = 0;
    for (auto _ : state) {
        auto it = children.find(keys[k]);
        benchmark::DoNotOptimize(it);
        k = (k + 1) % keys.size();
    }
}
BENCHMARK(QHashLookupByName1000);

// A Qt table of 12 columns and 40 rows with row marking and a moved column,
// so that every table action is computed.
s3Table* benchTable(s3IWidget* parent)
{
    auto* table = new s3TableQt(parent, QRect(0, 0, 600, 300), true);
    for (int c = 0; c < 12; ++c) {
        s3TableColumnDescription column;
        column.childInfo.m_name = s3Literal("c%1").arg(c);
        column.maxChar = 20;
        column.width = 60;
        column.title = column.childInfo.m_name;
        table->appendColumn(column);
    }
    table->setRowCount(40, false);
    table->showLabelColumn(true, false);
    table->moveColumn(0, 5, false);
    return table;
}

class TableScreen : public s3EventModel
{
public:
    void setTable(s3Table* table) { m_table.m_widget = table; }
};

struct Screen
{
    TableScreen* model = new TableScreen;
    s3DocWindow* frame = new s3DocWindow(model);
    s3Menu* top = new s3Menu(frame);
    std::vector<std::unique_ptr<s3EventModel>> others;
    std::vector<s3DocWindow*> otherFrames;
    // The names of the other items, as the server's answer brings them.
    std::vector<s3ChildNameKey> otherItems;
    s3Table* grid = nullptr;
    s3IWidget* field = nullptr;

    Screen()
    {
        frame->setTitle(s3Literal("Auftrag"));
        frame->setWindowMenu(top);
        top->setChildInfo(record(s3Literal("TOP")), nullptr);
        s3Menu* table = top->addSubMenu(s3Literal("Tabelle"));
        table->setChildInfo(record(s3Literal("Tabelle")), top);
        int items = 0;
        for (const char* name : kTableActions) {
            table->addItem(record(s3String(QString::fromLatin1(name))), s3String(QString::fromLatin1(name)), {},
                           s3String());
            ++items;
        }
        s3Menu* windows = top->addSubMenu(s3Literal("Fenster"));
        windows->setChildInfo(record(s3Literal("Fenster")), top);
        s3Menu* rest = top->addSubMenu(s3Literal("Bearbeiten"));
        rest->setChildInfo(record(s3Literal("Bearbeiten")), top);
        for (; items < kItems - kOtherWindows; ++items) {
            otherItems.push_back(s3ChildNameKey{s3Literal("Item%1").arg(items), false});
            rest->addItem(record(otherItems.back().m_name), s3Literal("Eintrag %1").arg(items), {}, s3String());
        }
        grid = benchTable(frame);
        model->setTable(grid);
        field = new s3Widget<s3LineEditKind>(frame);
        for (int i = 0; i < kOtherWindows; ++i) {
            auto* other = new s3EventModel;
            auto* otherFrame = new s3DocWindow(other);
            otherFrame->setTitle(s3Literal("Maske %1").arg(i));
            other->registerWindowMenu(false);
            otherFrames.push_back(otherFrame);
        }
        model->registerWindowMenu(false);
        frame->show();
    }
    ~Screen()
    {
        model->setTable(nullptr);
        for (s3DocWindow* other : otherFrames)
            delete other;
        delete frame;
    }
    s3ChildInfo record(const s3String& name) const
    {
        s3ChildInfo info;
        info.m_name = name;
        info.m_eventModel = model;
        info.m_itemId = -1;
        return info;
    }
};

// Whether the other item i is enabled in round r: a third of them change each round.
bool enabledIn(size_t i, long round)
{
    return i % 3 != 0 || round % 2 == 0;
}

// One focus change of round r as the model sees it.
void focusChange(Screen& screen, long round)
{
    screen.frame->setNewFocus(round % 2 == 0 ? static_cast<s3IWidget*>(screen.grid) : screen.field);
    for (size_t i = 0; i < screen.otherItems.size(); ++i)
        screen.model->setChildReadOnlyByName(screen.otherItems[i], !enabledIn(i, round), -1);
    screen.model->updateMenuActions();
}

void FocusChangeMenuUpdate111(benchmark::State& state)
{
    Screen screen;
    long round = 0;
    for (auto _ : state)
        focusChange(screen, ++round);
}
BENCHMARK(FocusChangeMenuUpdate111)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// The states and texts every action of the menu has after a focus change of
// an even and of an odd round, taken from the model's own work, then set
// straight on the actions, found once.
void DirectEnablement111(benchmark::State& state)
{
    Screen screen;
    // Every item of the menu and its sub-menus (the menus' actions are not all
    // the top menu's children, so a search of its children finds too few).
    QList<QAction*> actions;
    for (s3Action* action : screen.top->actionsById())
        actions.append(action);
    struct Phase
    {
        std::vector<bool> enabled;
        std::vector<QString> texts;
    } phases[2];
    for (int p = 0; p < 2; ++p) {
        focusChange(screen, p);
        for (QAction* action : actions) {
            phases[p].enabled.push_back(action->isEnabled());
            phases[p].texts.push_back(action->text());
        }
    }
    long round = 0;
    for (auto _ : state) {
        const Phase& phase = phases[++round % 2];
        for (int i = 0; i < actions.size(); ++i) {
            actions[i]->setEnabled(phase.enabled[size_t(i)]);
            actions[i]->setText(phase.texts[size_t(i)]);
        }
    }
    state.counters["actions"] = double(actions.size());
}
BENCHMARK(DirectEnablement111)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("Child lookup by name among 1,000 children over a QHash lookup (goal <= 2x)",
                                 "ChildLookupByName1000", "QHashLookupByName1000");
        reporter.printPlainRatio("Menu work of a focus change on 111 items over setting the same states directly "
                                 "(goal <= 2x)",
                                 "FocusChangeMenuUpdate111/min_time:0.500", "DirectEnablement111/min_time:0.500");
    });
}
