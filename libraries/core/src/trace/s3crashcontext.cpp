#include <core/s3crashcontext.h>
#include <core/s3servercharset.h>

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <cctype>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

ucontext_t savedContext;
bool hasContext = false;
QIODevice* stackDevice = nullptr;

struct Pointers
{
    quintptr instruction = 0;
    quintptr stack = 0;
    quintptr frame = 0;
};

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

s3String hex(quint64 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

constexpr int addressDigits = int(sizeof(quintptr) * 2);

} // namespace

void s3SaveCurrentContext()
{
    if (getcontext(&savedContext) == 0)
        hasContext = true;
}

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

bool s3ReadMemory(quintptr address, void* buffer, size_t size)
{
    // The kernel checks the range, so an unmapped address is an error, not a fault.
    iovec local{buffer, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

s3String s3RegisterDump()
{
    if (!hasContext)
        return s3String();
#if defined(__x86_64__)
    const greg_t* r = savedContext.uc_mcontext.gregs;
    auto v = [r](int index) { return hex(static_cast<quint64>(r[index]), 16); };
    return QStringLiteral("RIP=%1  RAX=%2  RBX=%3  RCX=%4  RDX=%5\n")
               .arg(v(REG_RIP), v(REG_RAX), v(REG_RBX), v(REG_RCX), v(REG_RDX))
           + QStringLiteral("RSI=%1  RDI=%2  RSP=%3  RBP=%4  EFL=%5\n")
                 .arg(v(REG_RSI), v(REG_RDI), v(REG_RSP), v(REG_RBP), v(REG_EFL));
#elif defined(__aarch64__)
    const auto& m = savedContext.uc_mcontext;
    return QStringLiteral("PC=%1  X0=%2  X1=%3  X2=%4  X3=%5\n")
               .arg(hex(m.pc, 16), hex(m.regs[0], 16), hex(m.regs[1], 16), hex(m.regs[2], 16),
                    hex(m.regs[3], 16))
           + QStringLiteral("SP=%1  FP=%2  LR=%3  PSTATE=%4\n")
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
    for (quintptr start : {p.instruction - 8, p.frame + 4}) {
        text += hex(start, addressDigits) + QStringLiteral(":  ");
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

void s3StackTraceWrite(const s3String& text)
{
    if (stackDevice && stackDevice->isOpen()) {
        stackDevice->write(s3ToServerCharset(text));
        if (auto* file = qobject_cast<QFileDevice*>(stackDevice))
            file->flush();
    }
}

void s3WriteStackTrace(QIODevice* device)
{
    if (!device || !device->isOpen())
        return;
    stackDevice = device;
    if (!hasContext)
        s3SaveCurrentContext();
    s3StackTraceWrite(QStringLiteral("\nCall Stack (backtrace):\n"));
    void* frames[100];
    const int count = backtrace(frames, 100);
    const s3String indent(19, QLatin1Char(' '));
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        s3String module;
        s3String symbol;
        if (dladdr(frames[i], &info)) {
            if (info.dli_fname)
                module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).completeBaseName();
            if (info.dli_sname) {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                symbol = QString::fromUtf8(status == 0 && demangled ? demangled : info.dli_sname);
                std::free(demangled);
                symbol += QStringLiteral("+%1").arg(reinterpret_cast<quintptr>(frames[i])
                                                    - reinterpret_cast<quintptr>(info.dli_saddr));
            }
        }
        if (symbol.isEmpty())
            symbol = QStringLiteral("(no symbol)");
        s3StackTraceWrite(QStringLiteral("(%1) %2\n").arg(module.left(20), symbol));
        s3StackTraceWrite(QStringLiteral("%1IP=%2\n")
                              .arg(indent, hex(reinterpret_cast<quintptr>(frames[i]), addressDigits)));
    }
    if (count == 100)
        s3StackTraceWrite(QStringLiteral("too many stack frames\n"));
    s3StackTraceWrite(s3String(90, QLatin1Char('-')) + QStringLiteral("\nfinished.\n\n"));
    stackDevice = nullptr;
}
