/*
 * Keeps one saved processor context and turns it, together with the memory and mappings of a
 * target process, into text that describes a crash. A context is first stored by
 * s3SaveCurrentContext() or s3SaveSignalContext(); without one the dumps return empty text and the
 * instruction pointer is 0. s3SetCrashTarget() selects the process whose memory and mappings are
 * read, by default the calling one. The addresses to dump come from the stored context, so context
 * and target have to belong together. All this state lies in plain globals without a lock.
 */
#include <core/s3crashcontext.h>

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cstring>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

ucontext_t savedContext;
bool hasContext = false;
qint64 targetPid = 0;
qint64 targetTid = 0;

struct Pointers
{
    quintptr instruction = 0;
    quintptr stack = 0;
    quintptr frame = 0;
};

// On processors other than these two, all three pointers stay 0.
Pointers pointers()
{
    Pointers p;
#if defined(__x86_64__)
    p.instruction = static_cast<quintptr>(savedContext.uc_mcontext.gregs[REG_RIP]);
    p.stack = static_cast<quintptr>(savedContext.uc_mcontext.gregs[REG_RSP]);
    p.frame = static_cast<quintptr>(savedContext.uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    p.instruction = static_cast<quintptr>(savedContext.uc_mcontext.pc);
    p.stack = static_cast<quintptr>(savedContext.uc_mcontext.sp);
    p.frame = static_cast<quintptr>(savedContext.uc_mcontext.regs[29]);
#endif
    return p;
}

// Pads with zeros on the left: 255 with 4 digits gives 00ff.
s3String hex(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

constexpr int addressDigits = int(sizeof(quintptr) * 2);

struct Region
{
    quintptr start = 0;
    quintptr end = 0;
    bool writable = false;
    s3String path;
};

// The target's memory map, read afresh: libraries come and go.
QVector<Region> regions()
{
    QVector<Region> list;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(s3CrashTargetPid()));
    if (!maps.open(QIODevice::ReadOnly))
        return list;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // A line such as "00400000-0040b000 r-xp 00000000 08:01 1234   /usr/bin/x" has six fields,
        // or five for a mapping without a name. Shorter ones, such as the empty text after the
        // last newline, are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2)
            continue;
        Region region;
        region.start = quintptr(range[0].toULongLong(nullptr, 16));
        region.end = quintptr(range[1].toULongLong(nullptr, 16));
        region.writable = fields[1].size() > 1 && fields[1][1] == 'w';
        // The path comes from the raw line, since one with spaces would be split into several
        // fields. Names without a slash, such as [stack], leave it empty.
        const int slash = line.indexOf('/');
        if (slash >= 0 && fields.size() >= 6)
            region.path = QString::fromLocal8Bit(line.mid(slash));
        list << region;
    }
    return list;
}

} // namespace

void s3SaveCurrentContext()
{
    if (getcontext(&savedContext) == 0)
        hasContext = true;
}

// Expects the third argument of a signal handler, which must point to a whole ucontext_t. Null
// leaves an earlier context as it is.
void s3SaveSignalContext(const void* ucontext)
{
    if (!ucontext)
        return;
    std::memcpy(&savedContext, ucontext, sizeof(savedContext));
    hasContext = true;
}

bool s3HasSavedContext()
{
    return hasContext;
}

void s3ClearSavedContext()
{
    hasContext = false;
}

bool s3CopySavedContext(void* target, size_t size)
{
    // The size must match exactly; on false the target is left untouched.
    if (!hasContext || size != sizeof(savedContext))
        return false;
    std::memcpy(target, &savedContext, size);
    return true;
}

// A zero stands for the own process or the calling thread, which the getters then look up anew at
// each call.
void s3SetCrashTarget(qint64 pid, qint64 tid)
{
    targetPid = pid;
    targetTid = tid;
}

qint64 s3CrashTargetPid()
{
    return targetPid ? targetPid : qint64(getpid());
}

qint64 s3CrashTargetTid()
{
    return targetTid ? targetTid : qint64(syscall(SYS_gettid));
}

s3String s3CrashTargetProgramPath()
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(s3CrashTargetPid())).symLinkTarget();
}

s3String s3InstructionPointerName()
{
#if defined(__x86_64__)
    return QStringLiteral("RIP");
#elif defined(__aarch64__)
    return QStringLiteral("PC");
#else
    return QStringLiteral("IP");
#endif
}

s3String s3StackPointerName()
{
#if defined(__x86_64__)
    return QStringLiteral("RSP");
#else
    return QStringLiteral("SP");
#endif
}

s3String s3HexAddress(quint64 address)
{
    return hex(address, addressDigits);
}

quintptr s3SavedInstructionPointer()
{
    return hasContext ? pointers().instruction : 0;
}

bool s3ReadMemory(quintptr address, void* buffer, size_t size)
{
    // The kernel checks the range, so an unmapped address is an error, not a fault.
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    // A short read counts as a failure, so true means that the whole buffer was filled.
    return process_vm_readv(pid_t(s3CrashTargetPid()), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

bool s3IsWritableMemory(quintptr address, size_t size)
{
    // The sum is smaller than the address only if it wrapped past the end of the address space.
    if (address + size < address)
        return false;
    for (const Region& region : regions()) {
        // The range has to lie within one mapping; one that runs on into the next gives false.
        if (address >= region.start && address + size <= region.end)
            return region.writable;
    }
    return false;
}

s3String s3ModuleFileNameOfAddress(quintptr address)
{
    for (const Region& region : regions()) {
        // The end is the first address past the mapping, so it belongs to the next one, if any.
        if (address >= region.start && address < region.end)
            return region.path;
    }
    return s3String();
}

s3String s3ModuleBaseNameOfAddress(quintptr address)
{
    // baseName() cuts at the first dot: /usr/lib/libfoo.so.5 gives libfoo.
    return QFileInfo(s3ModuleFileNameOfAddress(address)).baseName();
}

s3String s3RegisterDump()
{
    if (!hasContext)
        return s3String();
#if defined(__x86_64__)
    const greg_t* r = savedContext.uc_mcontext.gregs;
    // greg_t is signed; the cast lets a value with its top bit set print as 16 plain hex digits.
    auto v = [r](int index) { return hex(static_cast<quint64>(r[index]), 16); };
    return QStringLiteral("RIP=%1  RAX=%2  RBX=%3  RCX=%4  RDX=%5\n")
               .arg(v(REG_RIP), v(REG_RAX), v(REG_RBX), v(REG_RCX), v(REG_RDX)) +
           QStringLiteral("RSI=%1  RDI=%2  RSP=%3  RBP=%4  EFL=%5\n")
               .arg(v(REG_RSI), v(REG_RDI), v(REG_RSP), v(REG_RBP), v(REG_EFL));
#elif defined(__aarch64__)
    const auto& m = savedContext.uc_mcontext;
    return QStringLiteral("PC=%1  X0=%2  X1=%3  X2=%4  X3=%5\n")
               .arg(hex(m.pc, 16), hex(m.regs[0], 16), hex(m.regs[1], 16), hex(m.regs[2], 16),
                    hex(m.regs[3], 16)) +
           QStringLiteral("SP=%1  FP=%2  LR=%3  PSTATE=%4\n")
               .arg(hex(m.sp, 16), hex(m.regs[29], 16), hex(m.regs[30], 16), hex(m.pstate, 16));
#else
    return s3String();
#endif
}

namespace {

// One line of 16 bytes; bytes that cannot be read show as "??" and ".".
s3String dumpLine(quintptr address)
{
    unsigned char bytes[16];
    bool readable[16];
    // One read is tried for the whole line. Only if it fails is each byte read by itself, so a
    // line across the edge of a mapping still shows its readable part.
    const bool all = s3ReadMemory(address, bytes, sizeof(bytes));
    for (int i = 0; i < 16; ++i) {
        readable[i] = all || s3ReadMemory(address + i, &bytes[i], 1);
    }
    s3String text = QLatin1Char('\n') + hex(address, addressDigits) + QLatin1Char(' ');
    s3String chars;
    for (int i = 0; i < 16; ++i) {
        text += QLatin1Char(' ') + (readable[i] ? hex(bytes[i], 2) : s3String(QStringLiteral("??")));
        chars += (readable[i] && std::isprint(bytes[i])) ? QLatin1Char(char(bytes[i])) : QLatin1Char('.');
    }
    return text + QStringLiteral("  ") + chars;
}

} // namespace

s3String s3MemoryDump()
{
    if (!hasContext)
        return s3String();
    const Pointers p = pointers();
    s3String text;
    // Each block covers 48 bytes. With an instruction pointer of 0x1000 its lines start at 0xff0,
    // 0x1000 and 0x1010; the stack and frame blocks start 32 bytes below their pointers, so the
    // third line begins at the pointer itself.
    for (quintptr start : {p.instruction - 16, p.stack - 32, p.frame - 32}) {
        for (int line = 0; line < 3; ++line)
            text += dumpLine(start + quintptr(line) * 16);
        text += QLatin1Char('\n');
    }
    return text;
}

s3String s3BoxMemoryLines()
{
    if (!hasContext)
        return s3String();
    const Pointers p = pointers();
    s3String text;
    // The code before the failing instruction, and the stack past the saved frame pointer.
    for (quintptr start : {p.instruction - 8, p.frame + sizeof(quintptr)}) {
        text += hex(start, addressDigits) + QStringLiteral(":  ");
        // The first line thus shows eight bytes before the instruction pointer and eight from it
        // on. Bytes are read singly, so an unreadable one costs only its own two digits.
        for (int i = 0; i < 16; ++i) {
            unsigned char byte = 0;
            text += s3ReadMemory(start + i, &byte, 1) ? hex(byte, 2) : s3String(QStringLiteral("??"));
            if (i % 4 == 3)
                text += QStringLiteral("   ");
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Keeps the file name and its directory: /a/src/x.cpp has its last two separators at 6 and 2 and
// gives src/x.cpp. A backslash anywhere in the name makes the backslash the separator.
s3String s3ShortSourceName(const s3String& fileName)
{
    const QChar separator = fileName.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    const int last = fileName.lastIndexOf(separator);
    // Without a separator, or with only a leading one, there is no directory to keep. The test
    // also stops last - 1 from becoming -1, which lastIndexOf() takes as the last character.
    if (last <= 0)
        return fileName;
    const int secondLast = fileName.lastIndexOf(separator, last - 1);
    return secondLast < 0 ? fileName : s3String(fileName.mid(secondLast + 1));
}

s3String s3UndecoratedName(const s3String& demangled)
{
    s3String name = demangled.trimmed();
    // Qualifiers of the function itself come after its parameter list.
    for (bool stripped = true; stripped;) {
        // Passes repeat until nothing is stripped, because qualifiers can be combined: "f() const
        // &" loses " &" in the first pass and " const" in the second.
        stripped = false;
        for (const char* suffix : {" const", " volatile", " &&", " &", " noexcept"}) {
            if (name.endsWith(QLatin1String(suffix))) {
                name.chop(int(std::strlen(suffix)));
                stripped = true;
            }
        }
    }
    if (!name.endsWith(QLatin1Char(')')))
        return name;
    // Counting from the end pairs the parentheses, so f(int (*)(char)) is cut where its parameter
    // list opens and gives f. A name that would become empty, or whose parentheses do not pair up,
    // is returned whole.
    int depth = 0;
    for (int i = name.size() - 1; i >= 0; --i) {
        if (name[i] == QLatin1Char(')'))
            ++depth;
        else if (name[i] == QLatin1Char('(') && --depth == 0)
            return i > 0 ? name.left(i) : name;
    }
    return name;
}
