#include <core/s3crashcontext.h>
#include <core/s3errorreport.h>
#include <core/s3universalexceptionhandler.h>

#include "../support/testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ucontext.h>

namespace {

// Leaves the process without a saved context, as it was before.
struct SavedContextGuard
{
    ~SavedContextGuard() { s3ClearSavedContext(); }
};

s3FaultingModules modules(std::initializer_list<std::pair<const char*, int>> list)
{
    s3FaultingModules record;
    int i = 0;
    for (const auto& [module, frame] : list) {
        record.modules[i] = QString::fromLatin1(module);
        record.frames[i] = frame;
        ++i;
    }
    return record;
}

} // namespace

TEST(s3ForeignModuleTest, AFaultIsForeignUnlessAnOwnModuleCalledItCloseAbove)
{
    const QString own = QCoreApplication::applicationFilePath();
    const QByteArray ownPath = own.toLocal8Bit();
    const char* self = ownPath.constData();
    const char* foreign = "/opt/vendor/libscanner.so.2";
    const char* foreign2 = "/opt/vendor/libdriver.so";
    constexpr quint32 accessViolation = 0xC0000005;
    struct Case
    {
        const char* name;
        quint32 code;
        s3FaultingModules record;
        int depth;
        bool foreign;
    };
    const Case cases[] = {
        {"own module 1 just above", accessViolation, modules({{foreign, 1}, {self, 2}}), 0, false},
        {"own module 1 four frames above", accessViolation, modules({{foreign, 1}, {self, 5}}), 0, true},
        {"foreign module 1, own module 2 close above it", accessViolation,
         modules({{foreign, 1}, {foreign2, 3}, {self, 4}}), 0, false},
        {"foreign modules 1 and 2", accessViolation, modules({{foreign, 1}, {foreign2, 2}, {"/opt/x/libz.so", 3}}),
         0, true},
        {"depth 1 looks at module 0 only", accessViolation, modules({{foreign, 1}, {self, 2}}), 1, true},
        {"depth 2 looks at module 1", accessViolation, modules({{foreign, 1}, {foreign2, 2}, {self, 3}}), 2, true},
        {"the fault in an own module", accessViolation, modules({{self, 1}}), 0, false},
        {"a Qt library is an own module", accessViolation,
         modules({{"/usr/lib/x86_64-linux-gnu/libQt5Core.so.5", 1}}), 0, false},
        {"the grid library is an own module", accessViolation, modules({{"/opt/winvyx/libpvdtblu.so", 1}}), 0,
         false},
        {"no module", accessViolation, modules({}), 0, false},
        {"an illegal instruction has no caller rule", 0xC000001D, modules({{foreign, 1}, {self, 2}}), 0, true},
        {"a division by zero is never foreign", 0xC0000094, modules({{foreign, 1}}), 0, false},
        {"an exception thrown is never foreign", 0xE06D7363, modules({{foreign, 1}}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s3SetModuleDepthOverride(c.depth);
        EXPECT_EQ(s3IsForeignModuleException(c.code, c.record), c.foreign);
    }
    s3SetModuleDepthOverride(0);
}

TEST(s3ForeignModuleTest, ListedModulesAreFoundUnderTheirNamesOnThisSystem)
{
    struct Case
    {
        const char* path;
        bool own;
        bool listed;
    };
    const Case cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libQt5Widgets.so.5.15.8", true, true},
        {"/usr/lib/x86_64-linux-gnu/libssl.so.3", true, true},
        {"/usr/lib/x86_64-linux-gnu/libEGL.so.1", true, true},
        {"C:\\Windows\\System32\\kernel32.dll", false, true},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", false, false},
        {"/opt/vendor/libQt5CoreExtra.so", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(s3IsListedModule(QString::fromLatin1(c.path), true), c.own);
        EXPECT_EQ(s3IsListedModule(QString::fromLatin1(c.path), false), c.listed);
    }
    EXPECT_TRUE(s3IsListedModule(QCoreApplication::applicationFilePath(), true)) << "the program itself";
}

TEST(s3StackWalkTest, NamesAndSourcePathsAreShortenedAsTheStackSectionShowsThem)
{
    const std::pair<const char*, const char*> names[] = {
        {"f()", "f"},
        {"ns::Widget::paint(QPainter*, int) const", "ns::Widget::paint"},
        {"(anonymous namespace)::nullWrite()", "(anonymous namespace)::nullWrite"},
        {"void run<int>(std::function<void (int)>)", "void run<int>"},
        {"outer()::{lambda()#1}::operator()() const", "outer()::{lambda()#1}::operator()"},
        {"_start", "_start"},
    };
    for (const auto& [demangled, expected] : names)
        EXPECT_EQ(s3UndecoratedName(QString::fromLatin1(demangled)), QString::fromLatin1(expected)) << demangled;
    const std::pair<const char*, const char*> sources[] = {
        {"/home/b/winvyx/libraries/core/src/trace/s3stackwalk.cpp", "trace/s3stackwalk.cpp"},
        {"C:\\build\\src\\main.cpp", "src\\main.cpp"},
        {"trace/s3stackwalk.cpp", "trace/s3stackwalk.cpp"},
        {"main.cpp", "main.cpp"},
    };
    for (const auto& [file, expected] : sources)
        EXPECT_EQ(s3ShortSourceName(QString::fromLatin1(file)), QString::fromLatin1(expected)) << file;
}

TEST(s3StackWalkTest, GapDumpShowsUpToTwelveWordsPastTheFrameInDecimalAndHex)
{
    constexpr quintptr word = sizeof(quintptr);
    quintptr stack[20];
    for (int i = 0; i < 20; ++i)
        stack[i] = quintptr(1000000000) * quintptr(i + 1);
    const auto at = [&stack](int index) { return reinterpret_cast<quintptr>(&stack[index]); };
    const QString indent(18, ' ');
    auto hex = [](quintptr value) { return s3HexAddress(value); };

    // Two words past the saved frame pointer and return address.
    EXPECT_EQ(s3GapDump(at(0), at(4)), indent + " ( 3000000000, 4000000000)\n" + indent + " " + hex(3000000000) + " " + hex(4000000000) + "\n");
    EXPECT_EQ(s3GapDump(at(0), at(2)), QString()) << "no words between the frames";
    EXPECT_EQ(s3GapDump(at(4), at(0)), QString()) << "a frame below the previous one";

    // Twelve words at most; the decimal list wraps before 55 characters, the
    // hexadecimal one after the sixth word.
    const QString full = s3GapDump(at(0), at(0) + 19 * word);
    QString decimal;
    int counter = 0;
    for (int i = 2; i < 14; ++i) {
        const QString d = QString::number(quint64(stack[i]));
        if (!decimal.isEmpty())
            decimal += ",";
        if (counter + d.size() > 55) {
            decimal += "\n" + indent + "  ";
            counter = 1;
        }
        decimal += " " + d;
        counter += d.size() + 2;
    }
    QString hexLine;
    for (int i = 2; i < 14; ++i)
        hexLine += (i == 8 ? "\n" + indent : QString()) + " " + hex(stack[i]);
    EXPECT_EQ(full, indent + " (" + decimal + ")\n" + indent + hexLine + "\n");
    EXPECT_TRUE(full.contains(",\n" + indent + "   ")) << "the long list wraps";
}

TEST(s3StackWalkTest, TheFrameWalkFollowsFramePointersUntilABadOne)
{
    SavedContextGuard guard;
    // A chain of two frames on the heap; the second points nowhere.
    std::unique_ptr<quintptr[]> stack(new quintptr[8]());
    const auto at = [&stack](int index) { return reinterpret_cast<quintptr>(&stack[index]); };
    const quintptr code = reinterpret_cast<quintptr>(&s3GapDump);
    stack[0] = at(4);
    stack[1] = code + 1;
    stack[2] = 22;
    stack[3] = 33;
    ucontext_t context;
    std::memset(&context, 0, sizeof(context));
#if defined(__x86_64__)
    context.uc_mcontext.gregs[REG_RIP] = greg_t(code);
    context.uc_mcontext.gregs[REG_RBP] = greg_t(at(0));
#elif defined(__aarch64__)
    context.uc_mcontext.pc = code;
    context.uc_mcontext.regs[29] = at(0);
#endif
    s3SaveSignalContext(&context);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    s3WriteFrameTrace(&buffer);
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    const QString blanks(19, ' ');
    const QString indent(18, ' ');
    const QString expected = "\nCall stack (IntelStackWalk):\n(" + module + ")\n" + blanks + s3InstructionPointerName() + "=" + s3HexAddress(code) + ", " + s3StackPointerName() + "=" + s3HexAddress(at(0)) + "\n" + indent + " ( 22, 33)\n" + indent + " " + s3HexAddress(22) + " " + s3HexAddress(33) + "\n(" + module + ")\n" + blanks + s3InstructionPointerName() + "=" + s3HexAddress(code + 1) + ", " + s3StackPointerName() + "=" + s3HexAddress(at(4)) + "\nbad frame pointer\n" + QString(90, '-') + "\nfinished.\n\n";
    EXPECT_EQ(QString::fromLatin1(buffer.data()), expected);
}

TEST(s3StackWalkTest, TheSymbolWalkNamesThisProgramsFunctionsAndSourceLines)
{
    SavedContextGuard guard;
    s3ClearSavedContext();
    s3FaultingModules record;
    ASSERT_TRUE(s3FindFaultingModules(&record));
    EXPECT_EQ(record.modules[0], QCoreApplication::applicationFilePath());
    EXPECT_EQ(record.frames[0], 1);
    EXPECT_EQ(record.functions[0], QStringLiteral("s3FindFaultingModules"));

    s3ClearSavedContext();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    s3WriteStackTrace(&buffer);
    const QString text = QString::fromLatin1(buffer.data());
    EXPECT_TRUE(text.startsWith("ImageHlpApiVersion: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nsearchPath=")) << text.toStdString();
    const QRegularExpression thisTest(
        QStringLiteral("\\n\\(test_core\\) s3StackWalkTest_TheSymbolWalkNamesThisProgramsFunctionsAndSourceLines_Test::"
                       "TestBody\\+\\d+ at core/s3stackwalk_test\\.cpp:\\d+\\n {19}%1=[0-9a-f]{16}, %2=[0-9a-f]{16}\\n")
            .arg(s3InstructionPointerName(), s3StackPointerName()));
    EXPECT_TRUE(thisTest.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString(90, '-') + "\nfinished.\n\n"));
}
