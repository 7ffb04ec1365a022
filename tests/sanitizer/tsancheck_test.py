#!/usr/bin/env python3
"""Tests of tsancheck.py: how it reads reports recorded from the instrumented
test run (reports/, their paths moved under /src/winvyx), and what a run
through it prints and ends with."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import tsancheck  # noqa: E402

SOURCE = "/src/winvyx"
BUILD = "/src/winvyx/build-tsan"


def recorded(name):
    with open(os.path.join(HERE, "reports", name), encoding="utf-8") as f:
        return f.read()


class Classification(unittest.TestCase):
    def setUp(self):
        self.classifier = tsancheck.Classifier(SOURCE, BUILD)

    def test_recorded_reports(self):
        cases = [
            # A queued call's event, made by the socket thread inside Qt and
            # deleted by the main thread's event loop.
            ("known-queued-call.txt", "known"),
            # glib's wake-up descriptor, written by the joining thread while
            # the ending thread closes it.
            ("known-thread-join.txt", "known"),
            # Qt's posted-event queue, grown by the thread that posts while the
            # main thread takes from it: Qt's own array helper (QArrayData)
            # under our trace call, not an operation of ours.
            ("known-posted-event-queue.txt", "known"),
            # Qt's network thread hands a reply's bytes to our code, which
            # copies them with QByteArray's own code: Qt's locks order it.
            ("known-network-thread.txt", "known"),
            # The socket thread replaces a string whose copy the main thread
            # drops: the last reference frees it, counted inside Qt.
            ("known-reference-count.txt", "known"),
            # A test's peer thread appends to a QByteArray (through
            # QByteArray::append and std::function) that the test compares.
            ("ours-peer-appends-before-join.txt", "ours"),
            # Our function's own read and write of a plain int.
            ("ours-plain-int.txt", "ours"),
            # QByteArray::replace called by our code in two threads.
            ("ours-bytearray-replace.txt", "ours"),
            # The same straight from our QThread::run, our customEvent and a
            # queued s3HandOff lambda: below Qt's operation only Qt's frames.
            ("ours-thread-run.txt", "ours"),
            ("ours-custom-event.txt", "ours"),
            ("ours-handoff-lambda.txt", "ours"),
            # A string copied (its count raised) while another thread
            # replaces it and frees the text.
            ("ours-string-copied-while-replaced.txt", "ours"),
            # A copy dropped (its count lowered) before the holder of the
            # last reference replaces the string and frees the text.
            ("known-last-reference-dropped.txt", "known"),
            # Our two threads write one QBuffer (QIODevice::write), read it
            # beside a write, or write raw bytes through two QDataStreams into
            # one QByteArray: Qt's device copies the bytes for our function
            # (tsanplant's modes buffer, bufferread and stream).
            ("ours-buffer-writes.txt", "ours"),
            ("ours-buffer-read-beside-write.txt", "ours"),
            ("ours-datastream-raw-writes.txt", "ours"),
            # Our shared library's thread, through a Qt call, against the program.
            ("ours-own-shared-library.txt", "ours"),
            # Qt's D-Bus thread allocated a string that our code frees.
            ("known-dbus-thread.txt", "known"),
            # No access named: a thread never joined, an allocation in a
            # signal handler.
            ("ours-thread-leak.txt", "ours"),
            ("ours-signal-unsafe-call.txt", "ours"),
        ]
        for name, kind in cases:
            with self.subTest(report=name):
                reports, rest = tsancheck.split_reports(recorded(name))
                self.assertEqual(len(reports), 1)
                self.assertEqual(rest, [])
                self.assertEqual(self.classifier.classify(reports[0]), kind)

    def test_frames(self):
        stack = lambda *frames: [tsancheck.parse_frame("    #%d %s" % (i, f)) for i, f in enumerate(frames)]
        ours_file = "libraries/gui/winvyx_gui_batches/../../../../libraries/gui/src/comm/x.cpp:12"
        cases = [
            # Inline code of a container in our function.
            (stack("push_back /usr/include/c++/12/bits/stl_vector.h:1287 (test_gui+0x10)",
                   "s3X::add() %s (test_gui+0x10)" % ours_file), True),
            (stack("append /usr/include/x86_64-linux-gnu/qt5/QtCore/qvector.h:80 (test_gui+0x10)",
                   "s3X::add() %s (test_gui+0x10)" % ours_file), True),
            # A Qt string operation called by our function.
            (stack("memcpy ../../../../src/libsanitizer/x.inc:827 (libtsan.so.2+0x5dda6)",
                   "QString::append(QString const&) <null> (libQt5Core.so.5+0x1)",
                   "s3X::add() %s (test_gui+0x10)" % ours_file), True),
            # The C library called by our function.
            (stack("close ../../../../src/libsanitizer/x.cpp:1749 (libtsan.so.2+0x4002c)",
                   "s3X::end() %s (test_gui+0x10)" % ours_file), True),
            # Qt's own code nearest to the access, under ours.
            (stack("operator delete(void*, unsigned long) ../../../../src/libsanitizer/x.cpp:150 (libtsan.so.2+0x1)",
                   "QCoreApplicationPrivate::sendPostedEvents(QObject*, int, QThreadData*) <null> "
                   "(libQt5Core.so.5+0x2)",
                   "s3X::wait() %s (test_gui+0x10)" % ours_file), False),
            (stack("malloc ../../../../src/libsanitizer/x.cpp:647 (libtsan.so.2+0x3ebb8)",
                   "QArrayData::allocate(unsigned long, unsigned long, unsigned long, "
                   "QFlags<QArrayData::AllocationOption>) <null> (libQt5Core.so.5+0xd6ed1)",
                   "s3X::post() %s (test_gui+0x10)" % ours_file), False),
            (stack("<null> <null> (libglib-2.0.so.0+0xa3f2a)"), False),
            # Generated code of the build (moc) is ours; other headers' code is not.
            (stack("s3X::qt_static_metacall(QObject*, QMetaObject::Call, int, void**) "
                   "libraries/gui/winvyx_gui_autogen/ABC/moc_x.cpp:90 (test_gui+0x10)"), True),
            (stack("testing::internal::CmpHelperEQ<int, int> /usr/include/gtest/gtest.h:1358 (test_gui+0x10)",
                   "TestBody() tests/gui/x_test.cpp:3 (test_gui+0x10)"), False),
            # A source folder that holds no code of ours.
            (stack("f() /src/winvyx/docs/x.cpp:1 (test_gui+0x10)"), False),
        ]
        for frames, ours in cases:
            with self.subTest(frames=frames[0][0]):
                self.assertEqual(self.classifier.stack_is_ours(frames), ours)

    def test_threads_are_qts_own_by_the_name_qt_gives_them(self):
        # The network thread's report, with the thread that allocated the
        # bytes named otherwise: only a name Qt gives its own threads makes
        # the other access Qt's doing.
        report = recorded("known-network-thread.txt")
        # Qt's network, D-Bus, network bearer, file system model and X11 event threads.
        qts = ["'QNetworkAccessM'", "'QDBusConnection'", "'Qt bearer threa'", "'QFileInfoGather'", "'QXcbEventQueue'"]
        # Ours: the socket thread, the background task's thread, a QThread
        # without a name of its own, a std::thread (no name).
        others = ["'s3SocketThread-'", "'s3BackgroundTas'", "'QThread'", ""]
        for name in qts + others:
            with self.subTest(name=name):
                renamed = report.replace("Thread T1 'QNetworkAccessM' (", "Thread T1 %s(" % (name + " " if name else ""))
                self.assertEqual(self.classifier.classify(renamed), "known" if name in qts else "ours")
        by_main = report.replace("by thread T1:", "by main thread:")
        self.assertEqual(self.classifier.classify(by_main), "ours")

    def test_a_qt_operation_called_from_qt_is_ours_on_a_thread_of_ours(self):
        stack = lambda *frames: [tsancheck.parse_frame("    #%d %s" % (i, f)) for i, f in enumerate(frames)]
        memcpy = "memcpy ../../../../src/libsanitizer/x.inc:827 (libtsan.so.2+0x5dda6)"
        replace = "QByteArray::replace(int, int, char const*, int) <null> (libQt5Core.so.5+0x125dc4)"
        cases = [
            # Our run() or event handler made the operation; Qt called it.
            (stack(memcpy, replace, "<null> <null> (libQt5Core.so.5+0xcbd82)"), True, True),
            (stack(memcpy, replace, "QObject::event(QEvent*) <null> (libQt5Core.so.5+0x2dd54c)",
                   "main tests/sanitizer/tsanplant.cpp:9 (tsanplant+0x10)"), True, True),
            # The same on a thread of Qt's own is Qt's.
            (stack(memcpy, replace, "<null> <null> (libQt5Core.so.5+0xcbd82)"), False, False),
            # Qt's own helpers are no operation of ours, wherever they are called from.
            (stack("malloc ../../../../src/libsanitizer/x.cpp:647 (libtsan.so.2+0x3ebb8)",
                   "QArrayData::allocate(unsigned long, unsigned long, unsigned long, "
                   "QFlags<QArrayData::AllocationOption>) <null> (libQt5Core.so.5+0xd6ed1)",
                   "QObject::event(QEvent*) <null> (libQt5Core.so.5+0x2dd54c)"), True, False),
            # A C library call that Qt made is Qt's.
            (stack(memcpy, "QBuffer::readData(char*, long long) <null> (libQt5Core.so.5+0x1c4854)",
                   "<null> <null> (libQt5Core.so.5+0xcbd82)"), True, False),
            # Below the operation another library's code (glib's loop), not Qt's.
            (stack(memcpy, replace, "<null> <null> (libglib-2.0.so.0+0xa3f2a)"), True, False),
            # Our shared library's frames are ours, not a library's.
            (stack(memcpy, replace, "run ../libraries/platform/pvdtblu/x.cpp:26 (libpvdtblu.so+0x26a6)"), False, True),
        ]
        for frames, thread_is_ours, ours in cases:
            with self.subTest(frames=[f[0] for f in frames], thread_is_ours=thread_is_ours):
                self.assertEqual(self.classifier.stack_is_ours(frames, thread_is_ours), ours)

    def test_a_public_operation_of_qt_called_by_our_code_is_ours_on_a_thread_of_ours(self):
        stack = lambda *frames: [tsancheck.parse_frame("    #%d %s" % (i, f)) for i, f in enumerate(frames)]
        memcpy = "memcpy ../../../../src/libsanitizer/x.inc:827 (libtsan.so.2+0x5dda6)"
        ours = "operator() tests/sanitizer/tsanplant_batches/../../../../tests/sanitizer/tsanplant.cpp:9 (tsanplant+0x10)"
        cases = [
            # Two writes into one QBuffer (a QDataStream's writeRawData into a
            # QByteArray writes through one too), and a read beside a write:
            # Qt's device copies the bytes for our function.
            (stack(memcpy, "QBuffer::writeData(char const*, long long) <null> (libQt5Core.so.5+0x1c4a31)", ours), True,
             True),
            (stack(memcpy, "QBuffer::readData(char*, long long) <null> (libQt5Core.so.5+0x1c4854)", ours), True, True),
            (stack(memcpy, "QIODevice::write(char const*, long long) <null> (libQt5Core.so.5+0x1c9a10)", ours), True,
             True),
            # The same on a thread of Qt's own is Qt's.
            (stack(memcpy, "QBuffer::writeData(char const*, long long) <null> (libQt5Core.so.5+0x1c4a31)", ours), False,
             False),
            # Below the operation Qt's own code, not ours.
            (stack(memcpy, "QBuffer::writeData(char const*, long long) <null> (libQt5Core.so.5+0x1c4a31)",
                   "<null> <null> (libQt5Core.so.5+0xcbd82)", ours), True, False),
            # Qt's event and thread machinery, its private classes and its
            # unnamed code do Qt's own work, even where our code calls them.
            (stack("operator new(unsigned long) ../../../../src/libsanitizer/x.cpp:64 (libtsan.so.2+0x87323)",
                   "QCoreApplication::postEvent(QObject*, QEvent*, int) <null> (libQt5Core.so.5+0x2dd2dc)", ours), True,
             False),
            (stack("operator delete(void*) ../../../../src/libsanitizer/x.cpp:150 (libtsan.so.2+0x1)",
                   "QCoreApplicationPrivate::sendPostedEvents(QObject*, int, QThreadData*) <null> "
                   "(libQt5Core.so.5+0x2b46ca)", ours), True, False),
            (stack("memmove ../../../../src/libsanitizer/x.inc:810 (libtsan.so.2+0x5dc76)",
                   "<null> <null> (libQt5Core.so.5+0x2b3d16)", ours), True, False),
            (stack("malloc ../../../../src/libsanitizer/x.cpp:647 (libtsan.so.2+0x3ebb8)",
                   "QArrayData::allocate(unsigned long, unsigned long, unsigned long, "
                   "QFlags<QArrayData::AllocationOption>) <null> (libQt5Core.so.5+0xd6ed1)", ours), True, False),
        ]
        for frames, thread_is_ours, is_ours in cases:
            with self.subTest(frames=[f[0] for f in frames], thread_is_ours=thread_is_ours):
                self.assertEqual(self.classifier.stack_is_ours(frames, thread_is_ours), is_ours)

    def test_a_report_names_the_stacks_of_both_accesses_only(self):
        report = recorded("ours-plain-int.txt")
        stacks = tsancheck.access_stacks(report)
        self.assertEqual(len(stacks), 2)
        self.assertTrue(all(frames[0][0] == "plantedCount" for _, frames in stacks))


class Run(unittest.TestCase):
    """A run through the check of a stand-in program that writes the given
    report where the sanitizer would, and ends with the given status."""

    def run_check(self, report, status=0, expect=None):
        with tempfile.TemporaryDirectory() as folder:
            fixture = os.path.join(folder, "report.txt")
            with open(fixture, "w", encoding="utf-8") as f:
                f.write(recorded(report) if report else "")
            program = ("import os, sys\n"
                       "options = dict(o.split('=', 1) for o in os.environ['TSAN_OPTIONS'].split(':') if '=' in o)\n"
                       "assert options['exitcode'] == '0'\n"
                       "text = open(sys.argv[1]).read()\n"
                       "if text:\n"
                       "    open(options['log_path'] + '.' + str(os.getpid()), 'w').write(text)\n"
                       "sys.exit(int(sys.argv[2]))\n")
            command = [sys.executable, os.path.join(HERE, "tsancheck.py"), "--source", SOURCE, "--build", BUILD]
            if expect:
                command += ["--expect", expect]
            command += ["--", sys.executable, "-c", program, fixture, str(status)]
            env = dict(os.environ, TMPDIR=folder)
            env.pop("WINVYX_TSAN_KEEP", None)
            env["WINVYX_TSAN_TALLY"] = os.path.join(folder, "tally")
            done = subprocess.run(command, capture_output=True, text=True, timeout=120, env=env)
            tally = ""
            if os.path.exists(env["WINVYX_TSAN_TALLY"]):
                with open(env["WINVYX_TSAN_TALLY"], encoding="utf-8") as f:
                    tally = f.read()
                os.remove(env["WINVYX_TSAN_TALLY"])
            self.tally = tally
            self.assertEqual(os.listdir(folder), ["report.txt"], "the check leaves its reports' folder behind")
            return done.returncode, done.stdout

    def test_a_race_of_ours_fails_the_run_and_is_printed_whole(self):
        status, out = self.run_check("ours-bytearray-replace.txt")
        self.assertEqual(status, 66)
        self.assertIn("A race of ours", out)
        self.assertIn(recorded("ours-bytearray-replace.txt").split("==================\n")[1], out)
        self.assertIn("1 race(s) of ours, 0 known", out)

    def test_known_reports_are_counted_and_pass(self):
        status, out = self.run_check("known-queued-call.txt")
        self.assertEqual(status, 0)
        self.assertNotIn("A race of ours", out)
        self.assertIn("0 race(s) of ours, 1 known", out)
        self.assertRegex(self.tally, r"^0 1 python3[\d.]* -c import os, sys ")
        self.assertEqual(self.tally.count("\n"), 1)

    def test_the_programs_own_failure_is_its_status(self):
        self.assertEqual(self.run_check("known-queued-call.txt", status=3)[0], 3)
        self.assertEqual(self.run_check(None, status=1), (1, ""))

    def test_a_planted_race_passes_only_as_expected(self):
        self.assertEqual(self.run_check("ours-plain-int.txt", expect="ours:plantedCount")[0], 0)
        self.assertEqual(self.run_check("ours-plain-int.txt", expect="ours:plantedStamp")[0], 1)
        self.assertEqual(self.run_check("known-queued-call.txt", expect="ours")[0], 1)
        self.assertEqual(self.run_check("known-queued-call.txt", expect="known")[0], 0)
        self.assertEqual(self.tally, "", "a planted race counts in no total")
        self.assertEqual(self.run_check(None, expect="known")[0], 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
