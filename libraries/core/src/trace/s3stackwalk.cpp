// The call stack of the saved context. The symbol walk unwinds with the
// debugging and exception-frame information of every module (elfutils'
// libdwfl), reading the target's memory, so it works on another process and
// on code built without frame pointers; the frame walk follows the frame
// pointers and needs nothing but memory.

#include "s3crashrecord.h"

#include <core/s3crashcontext.h>
#include <core/s3servercharset.h>

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Limits both kinds of walk, so a damaged stack cannot make a report endless.
constexpr int maxFrames = 100;
constexpr quintptr wordSize = sizeof(quintptr);
// Set by writeInto for the length of one walk and null otherwise; not owned here.
QIODevice* stackDevice = nullptr;

const s3String& blanks19()
{
    static const s3String* text = new s3String(19, QLatin1Char(' '));
    return *text;
}

s3String dashes()
{
    return s3String(90, QLatin1Char('-'));
}

// One unwound frame.
struct RawFrame
{
    quintptr instruction = 0;
    quintptr stack = 0; // the frame's stack pointer; 0 when unknown
    // True when instruction is the place being executed, false when it is a return address.
    // symbolOf needs the difference.
    bool activation = true;
};

// One libdwfl session. The library keeps pointers to callbacks and to the object itself, so it
// lives on the heap, is not moved, and must outlast dwfl.
struct Symbols
{
    Dwfl* dwfl = nullptr;
    // An own copy, because the callbacks want a pointer to a changeable string. Freed in
    // s3CleanupSymbols.
    char* debuginfoPath = nullptr;
    Dwfl_Callbacks callbacks{};
    ucontext_t context;
    pid_t pid = 0;
    pid_t tid = 0;
};

Symbols* symbols = nullptr;

constexpr const char* debuginfoSearchPath = ":.debug:/usr/lib/debug";

// Presents the crashed thread as the only one: the first call returns its id, and the second finds
// threadArg set and returns 0, which ends the list.
pid_t nextThread(Dwfl*, void* arg, void** threadArg)
{
    if (*threadArg)
        return 0;
    *threadArg = arg;
    return static_cast<Symbols*>(arg)->tid;
}

bool getThread(Dwfl*, pid_t tid, void* arg, void** threadArg)
{
    if (tid != static_cast<Symbols*>(arg)->tid)
        return false;
    *threadArg = arg;
    return true;
}

// Reads through s3ReadMemory, so the unwinder needs no knowledge of which process the stack
// belongs to.
bool memoryRead(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void*)
{
    return s3ReadMemory(quintptr(address), result, sizeof(*result));
}

// Starts the unwinding from the saved context and not from what the thread is doing now.
bool setInitialRegisters(Dwfl_Thread* thread, void* threadArg)
{
    const ucontext_t& c = static_cast<Symbols*>(threadArg)->context;
#if defined(__x86_64__)
    // DWARF's register numbers: rax, rdx, rcx, rbx, rsi, rdi, rbp, rsp, r8 to r15, rip.
    const greg_t* g = c.uc_mcontext.gregs;
    const int order[] = {REG_RAX, REG_RDX, REG_RCX, REG_RBX, REG_RSI, REG_RDI, REG_RBP, REG_RSP, REG_R8,
                         REG_R9, REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
    Dwarf_Word registers[17];
    // The context keeps its registers in another order, so each one is fetched through the table.
    for (int i = 0; i < 17; ++i)
        registers[i] = Dwarf_Word(g[order[i]]);
    return dwfl_thread_state_registers(thread, 0, 17, registers);
#elif defined(__aarch64__)
    Dwarf_Word registers[32];
    for (int i = 0; i < 31; ++i)
        registers[i] = c.uc_mcontext.regs[i];
    // Number 31 is the stack pointer, behind x0 to x30. The program counter is not among these
    // numbers and is handed over separately.
    registers[31] = c.uc_mcontext.sp;
    if (!dwfl_thread_state_registers(thread, 0, 32, registers))
        return false;
    dwfl_thread_state_register_pc(thread, c.uc_mcontext.pc);
    return true;
#else
    Q_UNUSED(c)
    Q_UNUSED(thread)
    return false;
#endif
}

// DWARF's number of the stack pointer.
constexpr unsigned stackRegister =
#if defined(__x86_64__)
    7;
#else
    31;
#endif

// The two null entries are the detach callbacks: nothing is held here that would need releasing.
const Dwfl_Thread_Callbacks threadCallbacks = {nextThread, getThread, memoryRead, setInitialRegisters,
                                               nullptr, nullptr};

s3String lastSymbolError()
{
    const char* text = dwfl_errmsg(-1);
    return QString::fromUtf8(text ? text : "");
}

int collectFrame(Dwfl_Frame* frame, void* arg)
{
    auto* frames = static_cast<QVector<RawFrame>*>(arg);
    RawFrame raw;
    Dwarf_Addr pc = 0;
    if (!dwfl_frame_pc(frame, &pc, &raw.activation))
        return DWARF_CB_ABORT;
    raw.instruction = quintptr(pc);
    Dwarf_Word stack = 0;
    // A frame without a known stack pointer is kept, with stack left at 0.
    if (dwfl_frame_reg(frame, stackRegister, &stack) == 0)
        raw.stack = quintptr(stack);
    frames->append(raw);
    // Stops at 101 frames, one more than maxFrames. The extra one lets symbolTrace report that
    // there are too many and gives the hundredth frame a caller for frameAddress.
    return frames->size() > maxFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

struct Walk
{
    QVector<RawFrame> frames;
    s3String error; // why the walk ended early; empty when it reached the end
};

// Collects the frames innermost first. What was gathered before an error stays in the result;
// without a symbol session the walk is empty and has no error text.
Walk unwind()
{
    Walk walk;
    if (!symbols)
        return walk;
    if (dwfl_getthread_frames(symbols->dwfl, symbols->tid, collectFrame, &walk.frames) != 0)
        walk.error = lastSymbolError();
    return walk;
}

// The frame's base, where a frame pointer would point: below the return
// address and the saved frame pointer, taken from the caller's stack pointer.
quintptr frameAddress(const QVector<RawFrame>& frames, int i)
{
    // On a 64-bit machine a caller's stack pointer of 0x1010 gives 0x1000: the saved frame pointer
    // is at 0x1000 and the return address at 0x1008.
    if (i + 1 < frames.size() && frames[i + 1].stack >= 2 * wordSize)
        return frames[i + 1].stack - 2 * wordSize;
    // The outermost frame has no caller to reckon from, so its own stack pointer has to do; it may
    // be 0.
    return frames[i].stack;
}

struct Symbol
{
    s3String modulePath;
    s3String moduleName;
    s3String name; // undecorated; empty when none was found
    quintptr displacement = 0;
    s3String source;
    int sourceLine = 0;
    s3String error; // why there is no name
};

Symbol symbolOf(const RawFrame& frame)
{
    Symbol symbol;
    // A return address points behind the call: look up the call itself.
    const Dwarf_Addr lookup = frame.activation || frame.instruction == 0 ? frame.instruction : frame.instruction - 1;
    Dwfl_Module* module = symbols ? dwfl_addrmodule(symbols->dwfl, lookup) : nullptr;
    if (!module) {
        symbol.error = QStringLiteral("Image file not found.");
        return symbol;
    }
    const char* mainFile = nullptr;
    const char* name = dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, &mainFile, nullptr);
    // Modules without a main file are shown under the name libdwfl gives them.
    symbol.modulePath = QString::fromLocal8Bit(mainFile ? mainFile : name ? name
                                                                          : "");
    // baseName cuts at the first dot, so "libQt5Core.so.5" gives "libQt5Core". A name with nothing
    // before its first dot falls back to the path.
    symbol.moduleName = QFileInfo(symbol.modulePath).baseName();
    if (symbol.moduleName.isEmpty())
        symbol.moduleName = symbol.modulePath;
    GElf_Off offset = 0;
    GElf_Sym elfSymbol{};
    const char* mangled = dwfl_module_addrinfo(module, lookup, &offset, &elfSymbol, nullptr, nullptr, nullptr);
    if (!mangled) {
        symbol.error = lastSymbolError();
        if (symbol.error.isEmpty())
            symbol.error = QStringLiteral("no symbol");
        return symbol;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // Names that are not C++ ones, such as plain C functions, cannot be demangled and are used as
    // they are.
    symbol.name = s3UndecoratedName(QString::fromUtf8(status == 0 && demangled ? demangled : mangled));
    // The demangler allocates its result with malloc; free also accepts the null of a failed call.
    std::free(demangled);
    // lookup - offset is the symbol's start. For a symbol at 0x1000 and a return address of
    // 0x1020, lookup is 0x101f and offset 0x1f, so the displacement is 0x20, counted from the real
    // instruction and not from the lookup address.
    symbol.displacement = quintptr(frame.instruction - (lookup - offset));
    if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
        int number = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
            symbol.source = QString::fromLocal8Bit(file);
            symbol.sourceLine = number;
        }
    }
    return symbol;
}

s3String symbolText(const Symbol& symbol)
{
    if (symbol.name.isEmpty())
        return QStringLiteral("SymGetSymFromAddr() failed: ") + symbol.error;
    s3String text = QStringLiteral("%1+%2").arg(symbol.name).arg(symbol.displacement);
    if (!symbol.source.isEmpty())
        text += QStringLiteral(" at %1:%2").arg(s3ShortSourceName(symbol.source)).arg(symbol.sourceLine);
    return text;
}

s3String frameLine(quintptr instruction, quintptr frame)
{
    return QStringLiteral("%1%2=%3, %4=%5\n")
        .arg(blanks19(), s3InstructionPointerName(), s3HexAddress(instruction), s3StackPointerName(),
             s3HexAddress(frame));
}

// Writes one block per frame, with the words between two frames in front of the outer one. Needs
// the session that s3InitSymbols opened and closes it at the end. Complete(1) marks the end of the
// collected frames, Complete(2) a frame address of 0 and Complete(3) an instruction of 0.
void symbolTrace()
{
    s3StackTraceWrite(QStringLiteral("\nCall Stack (TraceStack_ME):\n"));
    const Walk walk = unwind();
    quintptr previous = 0;
    for (int n = 0;; ++n) {
        if (n == maxFrames) {
            s3StackTraceWrite(QStringLiteral("too many stack frames\n"));
            break;
        }
        if (n >= walk.frames.size()) {
            if (n > 0)
                s3StackTraceWrite(QStringLiteral("\nComplete(1) %1=%2\n%3%4\n")
                                      .arg(s3StackPointerName(), s3HexAddress(previous), blanks19(), walk.error));
            break;
        }
        const quintptr frame = frameAddress(walk.frames, n);
        const quintptr instruction = walk.frames[n].instruction;
        if (frame == 0) {
            s3StackTraceWrite(QStringLiteral("\nComplete(2) %1=%2\n").arg(s3StackPointerName(), s3HexAddress(0)));
            break;
        }
        if (instruction == 0) {
            s3StackTraceWrite(QStringLiteral("\nComplete(3) %1=%2\n").arg(s3InstructionPointerName(), s3HexAddress(0)));
            break;
        }
        if (n > 0)
            s3StackTraceWrite(s3GapDump(previous, frame));
        const Symbol symbol = symbolOf(walk.frames[n]);
        s3StackTraceWrite(QStringLiteral("(%1) %2\n").arg(symbol.moduleName.left(20), symbolText(symbol)));
        s3StackTraceWrite(frameLine(instruction, frame));
        previous = frame;
    }
    // Only after the last symbolOf, which still needs the session.
    s3CleanupSymbols();
    s3StackTraceWrite(dashes() + QStringLiteral("\nfinished.\n\n"));
}

// Gives 0 when there is no saved context or the processor is not one of the two handled here.
quintptr savedFramePointer()
{
    ucontext_t context;
    if (!s3CopySavedContext(&context, sizeof(context)))
        return 0;
#if defined(__x86_64__)
    return quintptr(context.uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    return quintptr(context.uc_mcontext.regs[29]);
#else
    return 0;
#endif
}

// Follows the frame-pointer chain: the caller's frame pointer, then the return address.
bool nextFrame(quintptr frame, quintptr* next, quintptr* instruction)
{
    // Read in one go from the frame's base: first the caller's saved frame pointer, then the
    // return address.
    quintptr words[2] = {0, 0};
    if (!s3ReadMemory(frame, words, sizeof(words)))
        return false;
    *next = words[0];
    *instruction = words[1];
    // The next frame must be aligned and lie higher, as the stack grows downwards; this also keeps
    // a damaged chain from running in a circle. Both of its words must be in writable memory. The
    // outputs are already changed when this is false.
    return *next % wordSize == 0 && *next > frame && s3IsWritableMemory(*next, 2 * wordSize);
}

// Used when no symbol session can be opened. It shows module names without functions, starting at
// the saved instruction and going on with the return addresses.
void frameTrace()
{
    s3StackTraceWrite(QStringLiteral("\nCall stack (IntelStackWalk):\n"));
    quintptr instruction = s3SavedInstructionPointer();
    quintptr frame = savedFramePointer();
    for (int written = 0;; ++written) {
        if (written == maxFrames) {
            s3StackTraceWrite(QStringLiteral("too many stack frames\n"));
            break;
        }
        s3StackTraceWrite(QStringLiteral("(%1)\n").arg(s3ModuleBaseNameOfAddress(instruction).left(20)));
        s3StackTraceWrite(frameLine(instruction, frame));
        quintptr next = 0;
        if (!nextFrame(frame, &next, &instruction)) {
            s3StackTraceWrite(QStringLiteral("bad frame pointer\n"));
            break;
        }
        s3StackTraceWrite(s3GapDump(frame, next));
        frame = next;
    }
    s3StackTraceWrite(dashes() + QStringLiteral("\nfinished.\n\n"));
}

// Records a module when it is new, with its frame number and, for the first
// two, the function name.
void recordModule(s3FaultingModules* record, int* count, const s3String& module, int frame,
                  const s3String& function)
{
    // Compared with the last recorded module only: frames in A, A, B, A give the three entries A,
    // B, A.
    if (module.isEmpty() || (*count > 0 && record->modules[*count - 1] == module))
        return;
    // There is no check against the size of the record here; callers must make sure that count is
    // below 3.
    record->modules[*count] = module.left(259);
    record->frames[*count] = frame;
    if (*count < 2)
        record->functions[*count] = function.left(199);
    ++*count;
}

} // namespace

// Text is dropped when no walk has set a device. A file is flushed after each piece, so what was
// written stays there if the walk itself crashes.
void s3StackTraceWrite(const s3String& text)
{
    if (stackDevice && stackDevice->isOpen()) {
        stackDevice->write(s3ToServerCharset(text));
        if (auto* file = qobject_cast<QFileDevice*>(stackDevice))
            file->flush();
    }
}

// Opens the symbol session in steps: list the target's modules, then attach the saved registers
// and memory. After a failure no session is left open. With verbose set, version, search path or
// reason are written to the current device.
bool s3InitSymbols(bool verbose)
{
    s3CleanupSymbols();
    if (verbose) {
        // Missing parts count as "0", so "1.2" is written as "1 2 0".
        const QStringList version = QString::fromLatin1(dwfl_version(nullptr)).split(QLatin1Char('.'));
        s3StackTraceWrite(QStringLiteral("ImageHlpApiVersion: %1 %2 %3\n")
                              .arg(version.value(0, QStringLiteral("0")), version.value(1, QStringLiteral("0")),
                                   version.value(2, QStringLiteral("0"))));
    }
    auto* session = new Symbols;
    session->debuginfoPath = qstrdup(debuginfoSearchPath);
    session->callbacks.find_elf = dwfl_linux_proc_find_elf;
    session->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    session->callbacks.debuginfo_path = &session->debuginfoPath;
    session->pid = pid_t(s3CrashTargetPid());
    session->tid = pid_t(s3CrashTargetTid());
    const bool haveContext = s3CopySavedContext(&session->context, sizeof(session->context));
    session->dwfl = dwfl_begin(&session->callbacks);
    bool ok = session->dwfl != nullptr && haveContext;
    if (ok) {
        dwfl_report_begin(session->dwfl);
        ok = dwfl_linux_proc_report(session->dwfl, session->pid) == 0;
        // Called even when the listing failed, because each dwfl_report_begin needs its end; the
        // earlier failure is kept in ok.
        ok = dwfl_report_end(session->dwfl, nullptr, nullptr) == 0 && ok;
    }
    ok = ok && dwfl_attach_state(session->dwfl, nullptr, session->pid, &threadCallbacks, session);
    // Set before the result is tested, so that s3CleanupSymbols can free a session that was only
    // half opened.
    symbols = session;
    if (!ok) {
        if (verbose) {
            // Fetched before the cleanup below, which makes library calls of its own.
            const s3String reason = haveContext ? lastSymbolError() : QStringLiteral("no saved context");
            s3StackTraceWrite(QStringLiteral("SymInitialize() failed: ") + reason + QLatin1Char('\n'));
        }
        s3CleanupSymbols();
        return false;
    }
    if (verbose)
        s3StackTraceWrite(QStringLiteral("searchPath=%1\n").arg(QString::fromLatin1(debuginfoSearchPath)));
    return true;
}

// May be called at any time, also twice. The library's session ends first, since it still refers
// to the callbacks and the path inside the object deleted after it.
void s3CleanupSymbols()
{
    if (!symbols)
        return;
    if (symbols->dwfl)
        dwfl_end(symbols->dwfl);
    delete[] symbols->debuginfoPath;
    delete symbols;
    symbols = nullptr;
}

namespace {

// Makes the device current while a walk writes into it, also when the walk throws.
template <typename Walk>
void writeInto(QIODevice* device, Walk walk)
{
    if (!device || !device->isOpen())
        return;
    stackDevice = device;
    // Its destructor clears stackDevice on each way out, so no pointer to the caller's device is
    // left behind.
    struct Clear
    {
        ~Clear() { stackDevice = nullptr; }
    } clear;
    // Without a saved context the walk starts here; another process's stack
    // cannot be walked from this thread's registers.
    if (!s3HasSavedContext() && s3CrashTargetPid() == qint64(getpid()))
        S3_SAVE_CONTEXT_HERE();
    walk();
}

} // namespace

// Prefers the walk with symbols and falls back to the frame pointers when the session cannot be
// opened; the reason then stands above the shorter trace.
void s3WriteStackTrace(QIODevice* device)
{
    writeInto(device, [] {
        if (s3InitSymbols(true))
            symbolTrace();
        else
            frameTrace();
    });
}

void s3WriteFrameTrace(QIODevice* device)
{
    writeInto(device, frameTrace);
}

// Records up to three modules from the innermost frame outwards, without writing to a device. The
// record is emptied first, and false means that no module was found. Without symbols the frame
// pointers are followed and the function names stay empty.
bool s3FindFaultingModules(s3FaultingModules* record)
{
    *record = s3FaultingModules();
    if (!s3HasSavedContext() && s3CrashTargetPid() == qint64(getpid()))
        S3_SAVE_CONTEXT_HERE();
    int count = 0;
    if (s3InitSymbols(false)) {
        const Walk walk = unwind();
        for (int i = 0; i < walk.frames.size() && i < maxFrames && count < 3; ++i) {
            // The same two conditions end symbolTrace, so both agree on where the stack stops.
            if (walk.frames[i].instruction == 0 || frameAddress(walk.frames, i) == 0)
                break;
            const Symbol symbol = symbolOf(walk.frames[i]);
            // Frame numbers in the record start at 1, in both branches.
            recordModule(record, &count, symbol.modulePath, i + 1, symbol.name);
        }
        s3CleanupSymbols();
    } else {
        quintptr instruction = s3SavedInstructionPointer();
        quintptr frame = savedFramePointer();
        for (int n = 1; n <= maxFrames && count < 3; ++n) {
            recordModule(record, &count, s3ModuleFileNameOfAddress(instruction), n, s3String());
            quintptr next = 0;
            if (!nextFrame(frame, &next, &instruction))
                break;
            frame = next;
        }
    }
    return count > 0;
}

// Shows the stack words between two frames, first in decimal and then in hexadecimal, twelve at
// most. From 0x1000 to 0x1030 on a 64-bit machine that is the four words from 0x1010 to 0x1028.
s3String s3GapDump(quintptr from, quintptr to)
{
    // Leaves out the saved frame pointer and the return address at the frame's base.
    const quintptr start = from + 2 * wordSize;
    // Covers frames with nothing between them, a second address below the first, and a sum that
    // ran over the end of the address range.
    if (start >= to || start < from)
        return s3String();
    const s3String indent(18, QLatin1Char(' '));
    s3String decimal;
    s3String hexadecimal;
    int counter = 0;
    int count = 0;
    for (quintptr address = start; address < to && count < 12; address += wordSize, ++count) {
        quintptr word = 0;
        // An unreadable word is shown as question marks and the dump goes on with the next.
        const bool readable = s3ReadMemory(address, &word, sizeof(word));
        const s3String d = readable ? QString::number(quint64(word)) : s3String(QStringLiteral("?"));
        if (!decimal.isEmpty())
            decimal += QLatin1Char(',');
        // Breaks the decimal row before it passes about 55 characters; the 2 added below stands
        // for the comma and the blank.
        if (counter + d.size() > 55) {
            decimal += QLatin1Char('\n') + indent + QStringLiteral("  ");
            counter = 1;
        }
        decimal += QLatin1Char(' ') + d;
        counter += d.size() + 2;
        // The seventh word starts the second row, so twelve words make two rows of six.
        if (count == 6)
            hexadecimal += QLatin1Char('\n') + indent;
        hexadecimal += QLatin1Char(' ') + (readable ? s3HexAddress(word) : s3String(int(2 * wordSize), QLatin1Char('?')));
    }
    s3String text;
    if (!decimal.isEmpty())
        text += QStringLiteral("%1 (%2)\n").arg(indent, decimal);
    if (!hexadecimal.isEmpty())
        text += QStringLiteral("%1%2\n").arg(indent, hexadecimal);
    return text;
}
