// The holder of a module the program loads when first needed: whatever its
// loader answers, it runs once, its answer holds for every later ask, and the
// trace says once what came of it.
#include "s3programmodule.h"

#include <core/s3testausproxy.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Opener = int (*)();
using DemoModule = s3ProgramModuleEntry<Opener>;

QStringList g_traced;
int g_loads = 0;
DemoModule* g_module = nullptr;

int openDemo()
{
    return 42;
}

bool failsWithReason(s3String& reason)
{
    ++g_loads;
    reason = s3Literal("libdemo.so: cannot open shared object file");
    return false;
}

bool failsSilently(s3String&)
{
    ++g_loads;
    return false;
}

// The module's own start registers its opener.
bool registers(s3String&)
{
    ++g_loads;
    g_module->setEntry(&openDemo);
    return true;
}

bool registersNothing(s3String&)
{
    ++g_loads;
    return true;
}

const s3ProgramModule::Texts kTexts = {"s3OpenDemo()", "no demo", "this program has no demo",
                                       "the demo library registered nothing", "the demo library is loaded", 0};

TEST(ProgramModule, TheLoaderRunsOnceAndItsAnswerHoldsForEveryAsk)
{
    const struct
    {
        const char* what;
        s3ProgramModule::Loader loader;
        bool in;
        const char* reason;
        const char* traced; // once, on the first ask
    } cases[] = {
        {"no loader", nullptr, false, "this program has no demo", nullptr},
        {"a loader that fails", &failsWithReason, false, "libdemo.so: cannot open shared object file",
         "s3OpenDemo() no demo: libdemo.so: cannot open shared object file"},
        {"a loader that fails without a reason", &failsSilently, false, "the demo library registered nothing",
         "s3OpenDemo() no demo: the demo library registered nothing"},
        {"a module that registers", &registers, true, "", "s3OpenDemo() the demo library is loaded"},
        {"a module that registers nothing", &registersNothing, false, "the demo library registered nothing",
         "s3OpenDemo() no demo: the demo library registered nothing"},
    };
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { g_traced << text; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_traced.clear();
        g_loads = 0;
        DemoModule module(kTexts);
        g_module = &module;
        module.setLoader(c.loader);
        EXPECT_EQ(module.reason(), s3String()) << "nothing asked yet";
        for (int ask = 0; ask < 3; ++ask) {
            s3String reason = s3Literal("stale");
            const Opener open = module.entry(reason);
            EXPECT_EQ(reason, QString::fromLatin1(c.reason));
            EXPECT_EQ(module.reason(), QString::fromLatin1(c.reason));
            EXPECT_EQ(open != nullptr ? open() : 0, c.in ? 42 : 0);
        }
        EXPECT_EQ(g_loads, c.loader ? 1 : 0);
        EXPECT_EQ(g_traced, c.traced ? QStringList{QString::fromLatin1(c.traced)} : QStringList());
    }
    g_module = nullptr;
    s3TestausProxy::instance()->setCallback(nullptr);
}

// A program that has the module built in runs no loader; once the loader has
// run, a lost entry is not loaded again, and a new loader is tried afresh.
TEST(ProgramModule, ABuiltInModuleSkipsTheLoaderAndANewLoaderIsTriedAgain)
{
    g_loads = 0;
    DemoModule module(kTexts);
    g_module = &module;
    module.setEntry(&openDemo);
    module.setLoader(&registers);
    s3String reason;
    EXPECT_TRUE(module.load(reason));
    EXPECT_EQ(g_loads, 0);

    module.setEntry(nullptr);
    EXPECT_TRUE(module.load(reason));
    EXPECT_EQ(g_loads, 1) << "the first ask without the entry loads";
    module.setEntry(nullptr);
    EXPECT_FALSE(module.load(reason));
    EXPECT_EQ(reason, s3Literal("this program has no demo"));
    EXPECT_EQ(g_loads, 1);
    module.setLoader(&registers);
    EXPECT_TRUE(module.load(reason));
    EXPECT_EQ(reason, s3String());
    EXPECT_EQ(g_loads, 2);
    g_module = nullptr;
}

// Without an entry of its own (the chart registers a class) the loader's word counts.
TEST(ProgramModule, WithoutAnEntryTheLoadersWordCounts)
{
    g_loads = 0;
    s3ProgramModule module(kTexts);
    module.setLoader(&registersNothing);
    s3String reason;
    EXPECT_TRUE(module.load(reason));
    EXPECT_TRUE(module.load(reason));
    EXPECT_EQ(g_loads, 1);
}

TEST(ProgramModule, AModuleThatIsNotThereGivesTheLoadersReason)
{
    s3String reason;
    EXPECT_FALSE(s3LoadProgramModule("winvyxnosuchmodule", reason));
    EXPECT_TRUE(reason.contains(QLatin1String("winvyxnosuchmodule"))) << qPrintable(reason);
}

} // namespace
