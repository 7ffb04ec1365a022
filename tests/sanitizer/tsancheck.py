#!/usr/bin/env python3
"""Runs a program under ThreadSanitizer and tells our races from Qt's own.

    tsancheck.py --source ROOT --build BUILD [--expect KIND[:TEXT]] -- PROGRAM [ARGUMENT ...]

The program (and every instrumented program it starts) writes its reports into
a folder of the run's own instead of ending with the sanitizer's exit code.
Once it has ended, each report is read by the stacks of its two accesses.
An access is ours when the first of its frames that is no operation done for
its caller is code of ours: a file under the source tree's libraries/, app/,
helpers/, tools/ or tests/, or one the build generated (moc), in the program
or in a shared library of ours. Operations done for their caller are the C
library's calls as the sanitizer intercepts them (memcpy, malloc, close ...),
the public operations of Qt's containers and strings (QByteArray, QString,
QVector, QList, QHash ...) and the C++ standard library's containers and
strings.

The sanitizer's stack has no frame for an instrumented function that called
uninstrumented code such as Qt: past a Qt operation, the next frame is where
that function was called from. When that frame is not ours, the function it
called directly (read from the program's code) stands in for it. When it is
Qt's own (Qt called our run(), customEvent() or a queued functor, which made
the operation itself), the access is ours on a thread of ours.

Qt's other public operations (a QBuffer's or QIODevice's write, a
QDataStream's writeRawData) carry out our reads and writes too, of an object
our code holds: on a thread of ours, where such an operation is the first
frame that is no operation of a container and the next frame below it is ours
(or calls ours directly), the access is ours. Qt's event and thread machinery
(QCoreApplication, QObject, QThread ...), its private classes and its unnamed
code do Qt's own work, ordered by its own locks: they decide nothing.

- ours: one access is ours, and the other is not Qt's own doing (below); a
  thread never joined and a call that is unsafe in a signal handler are ours
  whatever their stacks.
- known: neither access is ours (Qt's, glib's or the C library's code is
  nearest to both: Qt's queued calls, thread joins), or the other access was
  made by a thread of Qt's own (a thread Qt made and named itself, such as its
  network thread) or is Qt's atomic count of a shared value dropping a
  reference before the last reference's holder frees the value: Qt orders
  those through locks and atomics of its library, which the sanitizer does
  not see.

Reports of ours are printed whole and fail the run; the known ones are only
counted. The exit status is the program's own when it failed, else 66 when a
report is ours, else 0. With --expect the run passes only when the program's
reports hold the expected kind (ours or known) and, when TEXT is given, a
report of that kind holds it: the planted races test the check this way.

WINVYX_TSAN_KEEP=<folder> copies every report file there as well (headed by
the command that made it); WINVYX_TSAN_TALLY=<file> gets a line per run:
the number of races of ours, of known reports, and the command.

    tsancheck.py --source ROOT --build BUILD --classify FILE ...

prints the kind of each report in the files (a report file's name, then per
report "ours" or "known" and its summary line), for the check's own tests.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

OUR_FOLDERS = ("libraries", "app", "helpers", "tools", "tests")

# Operations whose code is not ours but carries out our own reads and writes
# (every call of the C library that the sanitizer intercepts is one too): the
# public operations of Qt's containers and strings, the C++ standard library's
# containers and strings, and the C library's memory functions. Qt's helpers
# beneath them (QArrayData, QListData, QHashData ...) are not among them: Qt's
# internals (its posted-event queue) use those too, and our code calls them
# only from the inline code of a container, whose own frames lead to ours.
QT_VALUE_TYPES = (
    "QByteArray", "QByteRef", "QString", "QStringList", "QStringRef", "QStringView", "QLatin1String", "QChar",
    "QCharRef", "QVector", "QList", "QLinkedList", "QHash", "QMultiHash", "QMap", "QMultiMap", "QSet", "QQueue",
    "QStack", "QVarLengthArray")
QT_STRING_FUNCTIONS = ("qstrlen", "qstrnlen", "qstrcmp", "qstrncmp", "qstricmp", "qstrnicmp", "qstrcpy", "qstrncpy",
                       "qstrdup")
LIBC_MEMORY_FUNCTIONS = (
    "memcpy", "memmove", "memset", "memcmp", "bcmp", "memchr", "memrchr", "memmem", "bzero", "strlen", "strnlen",
    "strcmp", "strncmp", "strcasecmp", "strncasecmp", "strcpy", "strncpy", "stpcpy", "strcat", "strncat", "strchr",
    "strrchr", "strstr", "strcasestr", "strspn", "strcspn", "strpbrk", "strdup", "strndup", "wcslen", "wcsnlen",
    "wmemcpy", "wmemmove", "wmemset", "malloc", "calloc", "realloc", "reallocarray", "free", "cfree",
    "posix_memalign", "aligned_alloc", "memalign", "valloc", "pvalloc", "operator new", "operator new[]",
    "operator delete", "operator delete[]")
# Inline code of Qt's containers and strings, by its header: its frames carry
# only a short name.
QT_VALUE_HEADERS = (
    "qbytearray.h", "qbytearraylist.h", "qstring.h", "qstringlist.h", "qstringview.h", "qstringliteral.h",
    "qstringbuilder.h", "qstringalgorithms.h", "qchar.h", "qvector.h", "qlist.h", "qlinkedlist.h", "qhash.h",
    "qmap.h", "qset.h", "qqueue.h", "qstack.h", "qvarlengtharray.h", "qarraydata.h", "qarraydatapointer.h",
    "qarraydataops.h", "qrefcount.h", "qatomic.h", "qatomic_cxx11.h", "qbasicatomic.h", "qiterator.h",
    "qcontainertools_impl.h")

_qt_value_name = re.compile(r"^(?:const )?(?:%s)(?:<.*?>)?::|^QtPrivate::QStringList_\w" %
                            "|".join(re.escape(n) for n in QT_VALUE_TYPES))
_std_container_name = re.compile(
    r"^(?:const )?std::(?:__cxx11::)?(?:basic_string|string|wstring|vector|deque|list|forward_list|map|multimap|"
    r"set|multiset|unordered_\w+|_Rb_tree\w*|_Hashtable|__detail::|_Hash_bytes)")
_frame_line = re.compile(r"^\s*#\d+ (.*) \(([^()]*)\)\s*$")
_access_line = re.compile(r"^\s*(?:Previous )?(?:atomic )?(?:read|write) of size \d+ at ", re.IGNORECASE)
_access_thread = re.compile(r" by (main thread|thread (T\d+))")
_thread_line = re.compile(r"^\s*Thread (T\d+)(?: '([^']*)')? \(")

# Qt's classes whose operations hand work between threads (events, queued
# calls, timers, threads) or keep Qt's shared data: an access inside them is
# Qt's own doing even where our code called them.
QT_MACHINERY_CLASSES = (
    "QCoreApplication", "QGuiApplication", "QApplication", "QObject", "QMetaObject", "QMetaMethod", "QMetaCallEvent",
    "QEvent", "QThread", "QThreadPool", "QThreadData", "QThreadStorageData", "QEventLoop", "QAbstractEventDispatcher",
    "QEventDispatcherGlib", "QEventDispatcherUNIX", "QSocketNotifier", "QTimer", "QBasicTimer", "QMutex",
    "QRecursiveMutex", "QBasicMutex", "QReadWriteLock", "QWaitCondition", "QSemaphore", "QArrayData", "QListData",
    "QHashData", "QMapDataBase", "QMapNodeBase", "QLinkedListData", "QVectorData", "QtPrivate", "QtSharedPointer",
    "QInternal")
_qt_public_operation = re.compile(r"^(?:const )?(Q[A-Za-z0-9_]*)(?:<.*?>)?::~?[A-Za-z_]\w*\(")

# Reports that name no access and are ours whatever their stacks: a thread that
# ended and was never joined (Qt's own threads are detached), and a call that is
# unsafe in a signal handler, which no handler in our programs may make.
OURS_WHATEVER_THE_STACKS = ("thread leak", "signal-unsafe call")

# The threads Qt makes for itself, by the name Qt gives each (the system keeps
# 15 bytes of it). Each hands its work to and from other threads through Qt's
# own locks and queues, which the sanitizer does not see. A thread of ours
# never has one of these names (ours are named by their objects or classes).
QT_THREADS = {
    # QNetworkAccessManager's HTTP thread: its replies' bytes reach the
    # reader through Qt's locked buffers.
    "QNetworkAccessM",
    # QDBusConnectionManager's thread, which Qt starts for the session bus
    # (the accessibility bridge, the platform's theme and services): the
    # strings of its messages reach the other threads through Qt's locked
    # queues and are freed there.
    "QDBusConnection",
    # QNetworkConfigurationManager's bearer thread, which a network access
    # manager starts to watch the network's state: its configurations reach
    # the other threads through Qt's locks.
    "Qt bearer threa",
    # QFileSystemModel's gatherer thread: the files' details reach the model
    # through Qt's locks and queued signals.
    "QFileInfoGather",
    # The X11 platform's event reader: it hands the display's events to the
    # main thread through Qt's locked queue.
    "QXcbEventQueue",
}


def parse_frame(line):
    """A frame line as (function, file, module); None when it is none."""
    m = _frame_line.match(line)
    if not m:
        return None
    body, module = m.group(1), m.group(2)
    function, _, where = body.rpartition(" ")
    path = re.sub(r"(?::\d+)+$", "", where)
    return function, ("" if path == "<null>" else path), module


def function_base(function):
    """The plain name of a function: no arguments, no interceptor prefix."""
    name = function
    if name.startswith("operator new") or name.startswith("operator delete"):
        return re.sub(r"\(.*$", "", name).strip()
    name = re.sub(r"\(.*$", "", name)
    name = re.sub(r"^(?:__interceptor_|___interceptor_|__tsan_|__wrap_)", "", name)
    name = re.sub(r"^__(?=(?:mem|str|wcs|wmem))", "", name)
    name = re.sub(r"_chk$", "", name)
    return name


def module_name(module):
    """'test_gui+0x1234' -> ('test_gui', 0x1234)."""
    name, _, offset = module.rpartition("+")
    try:
        return name, int(offset, 16)
    except ValueError:
        return module, None


class Modules:
    """Finds what called a function whose own frame the stack lacks.

    The sanitizer's stacks come from the calls it saw: an instrumented
    function that calls uninstrumented code (Qt) leaves no frame of its own,
    only the place it was called from. Where that place is a direct call
    (x86-64 "call rel32"), its target is the missing function."""

    def __init__(self, places):
        self.places = [p for p in places if p]
        self.files = None
        self.cache = {}

    def path(self, name):
        for place in self.places:
            if os.path.isfile(place) and os.path.basename(place) == name:
                return place
        if self.files is None:
            self.files = {}
            for place in self.places:
                if os.path.isdir(place):
                    for folder, _, names in os.walk(place):
                        for n in names:
                            self.files.setdefault(n, os.path.join(folder, n))
        return self.files.get(name)

    def callee(self, module):
        """(function, file) of the function called just before the frame's address, or None."""
        if module in self.cache:
            return self.cache[module]
        self.cache[module] = None
        name, offset = module_name(module)
        path = self.path(name) if offset is not None else None
        if path:
            # The frame's address is the call's last byte (the return address less one).
            call = read_at(path, offset - 4, 5)
            if call and call[0] == 0xE8:
                target = offset + 1 + int.from_bytes(call[1:], "little", signed=True)
                self.cache[module] = symbolize(path, target)
        return self.cache[module]


def read_at(path, address, size):
    """The bytes at a virtual address of an ELF64 little-endian file, or None."""
    try:
        with open(path, "rb") as f:
            head = f.read(64)
            if head[:4] != b"\x7fELF" or head[4] != 2 or head[5] != 1:
                return None
            phoff = int.from_bytes(head[32:40], "little")
            phentsize = int.from_bytes(head[54:56], "little")
            phnum = int.from_bytes(head[56:58], "little")
            f.seek(phoff)
            table = f.read(phentsize * phnum)
            for i in range(phnum):
                entry = table[i * phentsize:(i + 1) * phentsize]
                if int.from_bytes(entry[0:4], "little") != 1:  # PT_LOAD
                    continue
                offset = int.from_bytes(entry[8:16], "little")
                vaddr = int.from_bytes(entry[16:24], "little")
                filesz = int.from_bytes(entry[32:40], "little")
                if vaddr <= address and address + size <= vaddr + filesz:
                    f.seek(offset + address - vaddr)
                    return f.read(size)
    except OSError:
        return None
    return None


def symbolize(path, address):
    """(function, file) at an address of a program, by addr2line; None when it cannot tell."""
    try:
        out = subprocess.run(["addr2line", "-f", "-C", "-e", path, hex(address)], capture_output=True, text=True,
                             timeout=60).stdout.splitlines()
    except (OSError, subprocess.SubprocessError):
        return None
    if len(out) < 2 or out[1].startswith("??"):
        return None
    return out[0], re.sub(r"(?::\d+)?(?: \(discriminator \d+\))?$", "", out[1])


class Classifier:
    def __init__(self, source_root, build_root=None, programs=()):
        self.roots = {os.path.normpath(os.path.abspath(source_root))}
        self.roots.add(os.path.normpath(os.path.realpath(source_root)))
        # The compiler cache has the build name sources by paths relative to
        # the build folder, where the compilers run.
        self.build = os.path.normpath(os.path.abspath(build_root or os.getcwd()))
        self.modules = Modules(list(programs) + [self.build])

    def is_ours(self, path):
        """Whether a source file is ours: under the tree's code folders, or generated by the build (moc)."""
        if not path:
            return False
        full = os.path.normpath(os.path.join(self.build, path))
        if full.startswith(self.build + os.sep):
            return True
        for root in self.roots:
            if full.startswith(root + os.sep):
                first = full[len(root) + 1:].split(os.sep, 1)[0]
                return first in OUR_FOLDERS
        return False

    @staticmethod
    def is_interceptor(module):
        return module.startswith("libtsan.so") or module.startswith("libclang_rt.tsan")

    def is_library(self, function, path, module):
        """A frame of a library that the sanitizer does not instrument (Qt, glib, the C and C++ libraries).

        Our own shared libraries (the grid's libpvdtblu.so) are instrumented:
        a frame whose source is ours is never a library's."""
        if self.is_ours(path):
            return False
        return not path or (".so" in module_name(module)[0] and not path.startswith("/"))

    def is_qt_frame(self, frame):
        """A frame of Qt's own libraries' code."""
        return module_name(frame[2])[0].startswith("libQt5") and self.is_library(*frame)

    def frame_kind(self, frame):
        """'ours', 'operation' (done for its caller), 'library' or 'other' (code of others inlined into ours)."""
        function, path, module = frame
        if self.is_interceptor(module):
            # The C library's call as the sanitizer intercepts it: its caller decides.
            return "operation"
        if self.is_ours(path):
            return "ours"
        if self.is_library(function, path, module):
            if (_qt_value_name.match(function) or _std_container_name.match(function) or
                    function_base(function) in QT_STRING_FUNCTIONS or function_base(function) in LIBC_MEMORY_FUNCTIONS):
                return "operation"
            return "library"
        base = os.path.basename(path)
        if (base in QT_VALUE_HEADERS and "/qt5/" in path) or "/include/c++/" in path:
            return "operation"
        return "other"

    def is_qt_public_operation(self, frame):
        """A named public operation of Qt's that works on an object of its
        caller's (QBuffer::writeData, QDataStream::writeRawData): no private
        class, no code without a name, none of Qt's event and thread
        machinery."""
        if not self.is_qt_frame(frame):
            return False
        m = _qt_public_operation.match(frame[0])
        if m is None:
            return False
        name = m.group(1)
        return not name.endswith("Private") and name not in QT_MACHINERY_CLASSES

    def called_from_ours(self, frame):
        """Whether a frame below an uninstrumented call is ours, or calls ours
        directly (the function of ours that made the call has no frame)."""
        if frame is None:
            return False
        if self.frame_kind(frame) == "ours":
            return True
        if self.is_library(*frame) or self.is_interceptor(frame[2]):
            return False
        callee = self.modules.callee(frame[2])
        return callee is not None and self.is_ours(callee[1])

    def stack_is_ours(self, frames, thread_is_ours=True):
        """The first frame that is no operation done for its caller decides.

        Where that frame is Qt's own below a Qt operation, Qt called the
        function of ours that made the operation (a thread's run(), an event
        handler, a queued functor), whose own frame the stack lacks: on a
        thread of ours the access is ours. Where it is another public
        operation of Qt's (a QBuffer's write), on a thread of ours the next
        frame decides: our code called it on an object of ours."""
        through_library = False
        through_qt_operation = False
        for index, frame in enumerate(frames):
            kind = self.frame_kind(frame)
            if kind == "operation":
                library = self.is_library(*frame) and not self.is_interceptor(frame[2])
                through_library = through_library or library
                through_qt_operation = through_qt_operation or (library and self.is_qt_frame(frame))
                continue
            if kind == "ours":
                return True
            if kind in ("other", "library"):
                if through_qt_operation and self.is_qt_frame(frame):
                    return thread_is_ours
                # Past a library's operation the frame is where the function
                # that called it was called from: that function decides.
                if through_library and not self.is_library(*frame):
                    callee = self.modules.callee(frame[2])
                    return callee is not None and self.is_ours(callee[1])
                if thread_is_ours and self.is_qt_public_operation(frame):
                    return self.called_from_ours(frames[index + 1] if index + 1 < len(frames) else None)
            return False
        return False

    @staticmethod
    def is_qt_thread(report, header):
        """Whether the access of that header was made by a thread Qt made and named itself."""
        by = _access_thread.search(header)
        if by is None or by.group(2) is None:
            return False
        for line in report.splitlines():
            thread = _thread_line.match(line)
            if thread and thread.group(1) == by.group(2):
                return thread.group(2) in QT_THREADS
        return False

    @staticmethod
    def is_last_reference_freed(current, previous):
        """Whether the previous access dropped a reference to a value Qt shares
        implicitly and the current one frees the value: the holder of the last
        reference frees it, which Qt orders after every other drop with an
        atomic count in its library that the sanitizer does not see."""
        (current_header, current_frames), (previous_header, previous_frames) = current, previous
        if not current_frames or function_base(current_frames[0][0]) not in ("free", "cfree"):
            return False
        return "atomic" in previous_header.lower() and any(
            function.startswith("QtPrivate::RefCount::deref") for function, _, _ in previous_frames)

    def classify(self, report):
        """'ours' or 'known' for one report's text.

        A report is ours when our code touches the memory in one of its
        accesses, unless Qt orders the two accesses itself where the sanitizer
        cannot see it: the other access was made by a thread of Qt's own (its
        network thread hands its data over through Qt's locks), or the
        previous access dropped a reference to a value Qt shares implicitly
        and the current one frees it (the library's own count, which frees
        the value, is not instrumented)."""
        if any(kind in report_kind(report) for kind in OURS_WHATEVER_THE_STACKS):
            return "ours"
        accesses = access_stacks(report)
        if not accesses:
            # No access named (a lock misuse): every stack counts.
            return "ours" if any(self.stack_is_ours(s) for s in all_stacks(report)) else "known"
        qt_thread = [self.is_qt_thread(report, header) for header, _ in accesses]
        ours = [self.stack_is_ours(frames, not qt) for (_, frames), qt in zip(accesses, qt_thread)]
        if not any(ours):
            return "known"
        if any(qt and not mine for qt, mine in zip(qt_thread, ours)):
            return "known"
        if len(accesses) == 2 and self.is_last_reference_freed(*accesses):
            return "known"
        return "ours"


def _stacks(report, opens):
    """(the line that opens a stack, its frames) for each stack the test opens."""
    stacks, current = [], None
    for line in report.splitlines():
        frame = parse_frame(line)
        if frame is not None:
            if current is not None:
                current.append(frame)
            continue
        current = None
        if opens(line):
            current = []
            stacks.append((line.strip(), current))
    return stacks


def access_stacks(report):
    """The report's accesses (the current one and the previous): their lines and stacks."""
    return _stacks(report, lambda line: bool(_access_line.match(line)))


def all_stacks(report):
    """Every stack but those that only say where a thread, mutex or block came from."""
    skip = re.compile(r"^\s*(Thread T\d+ .*created by|Location is|Mutex M\d+ .*created)")
    return [frames for _, frames in _stacks(report, lambda line: line.rstrip().endswith(":") and not skip.match(line))]


def split_reports(text):
    """The reports of one log (each from its WARNING line to its SUMMARY line) and what else it says."""
    reports, rest, current = [], [], None
    for line in text.splitlines(keepends=True):
        if line.startswith("WARNING: ThreadSanitizer:"):
            current = [line]
            continue
        if current is not None:
            current.append(line)
            if line.startswith("SUMMARY: ThreadSanitizer:"):
                reports.append("".join(current))
                current = None
            continue
        if line.strip() and not line.startswith("==================") and \
                not re.match(r"^ThreadSanitizer: reported \d+ warnings", line):
            rest.append(line)
    if current is not None:
        reports.append("".join(current))
    return reports, rest


def report_kind(report):
    """What the report's first line says it is ("data race", "thread leak" ...)."""
    for line in report.splitlines():
        if line.startswith("WARNING: ThreadSanitizer: "):
            return re.sub(r"\s*\(pid=\d+\)\s*$", "", line[len("WARNING: ThreadSanitizer: "):])
    return ""


def summary_of(report):
    for line in report.splitlines():
        if line.startswith("SUMMARY: "):
            return line[len("SUMMARY: "):]
    return report.splitlines()[0].strip()


def read_logs(folder):
    logs = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            logs.append((name, f.read()))
    return logs


def tsan_options(log_prefix, suppressions):
    """The sanitizer's options for the run: the defaults, then the caller's, then where reports go.

    Reports are told apart by their stacks only: by address, the sanitizer keeps
    every racing address it has met (known and suppressed races too) and looks
    each new race up in that list, so a long run whose known races recur at fresh
    addresses (a posted event each) slows down with its length: the network
    program's whole run took ten minutes that way and lost its long tests' waits,
    and takes under three without it."""
    options = ["second_deadlock_stack=1", "history_size=4", "suppress_equal_addresses=0"]
    if suppressions:
        options.append("suppressions=" + suppressions)
    given = os.environ.get("TSAN_OPTIONS", "").strip()
    if given:
        options.append(given)
    options += ["log_path=" + log_prefix, "exitcode=0"]
    return ":".join(options)


def run(arguments, classifier, suppressions, expect):
    folder = tempfile.mkdtemp(prefix="tsan-")
    try:
        env = dict(os.environ, TSAN_OPTIONS=tsan_options(os.path.join(folder, "tsan"), suppressions))
        listing = "--gtest_list_tests" in arguments
        child = subprocess.Popen(arguments, env=env)
        # An end asked of the check is an end asked of the program.
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, lambda number, _frame: child.send_signal(number))
        status = child.wait()
        sys.stdout.flush()
        logs = read_logs(folder)
        keep = os.environ.get("WINVYX_TSAN_KEEP")
        if keep:
            os.makedirs(keep, exist_ok=True)
            for name, text in logs:
                with open(os.path.join(keep, name), "w", encoding="utf-8") as f:
                    f.write("# %s\n%s" % (" ".join(arguments), text))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    out = sys.stderr if listing else sys.stdout
    ours, known = [], 0
    for name, text in logs:
        reports, rest = split_reports(text)
        if rest:
            out.write("ThreadSanitizer said in %s:\n%s" % (name, "".join(rest)))
        for report in reports:
            if classifier.classify(report) == "ours":
                ours.append((name, report))
            else:
                known += 1
    for name, report in ours:
        out.write("==================\nA race of ours (%s):\n%s" % (name, report))
    if ours or known:
        out.write("ThreadSanitizer: %d race(s) of ours, %d known report(s) inside Qt (its queued calls, network "
                  "threads, thread joins, shared values; WINVYX_TSAN_KEEP=<folder> keeps them)\n" % (len(ours), known))
    out.flush()
    tally = os.environ.get("WINVYX_TSAN_TALLY")
    if tally and not listing and not expect:
        # One line per run, for the total of a whole test run (planted races are no part of it).
        command = " ".join([os.path.basename(arguments[0])] + arguments[1:])
        with open(tally, "a", encoding="utf-8") as f:
            f.write("%d %d %s\n" % (len(ours), known, " ".join(command.split())))

    if status < 0:
        status = 128 - status
    if expect:
        kind, _, text = expect.partition(":")
        if kind == "ours":
            found = [r for _, r in ours if text in r]
        else:
            found = [] if ours else ([True] if known else [])
        if not found:
            out.write("expected a report %s%s, found none\n" % (kind, " naming " + text if text else ""))
            return 1
        if status != 0:
            out.write("the program ended with status %d\n" % status)
            return 1
        out.write("the check tells this race as %s, as expected\n" % kind)
        return 0
    if status != 0:
        return status
    return 66 if ours else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source", required=True, help="the source tree whose code is ours")
    parser.add_argument("--build", help="the build folder, where the compilers ran (default: here)")
    parser.add_argument("--suppressions", help="the sanitizer's suppressions file")
    parser.add_argument("--expect", help="ours[:TEXT] or known: what the run must report")
    parser.add_argument("--classify", nargs="+", metavar="FILE", help="only classify the reports of these files")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    program = options.program[1:] if options.program[:1] == ["--"] else options.program
    classifier = Classifier(options.source, options.build, [shutil.which(program[0]) or program[0]] if program else [])
    if options.classify:
        for path in options.classify:
            with open(path, encoding="utf-8", errors="replace") as f:
                reports, _ = split_reports(f.read())
            print(os.path.basename(path))
            for report in reports:
                print("%s %s" % (classifier.classify(report), summary_of(report)))
        return 0
    if not program:
        parser.error("no program to run")
    return run(program, classifier, options.suppressions, options.expect)


if __name__ == "__main__":
    sys.exit(main())
