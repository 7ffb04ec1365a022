// The application shell's services: the keypad key rewriting, Qt's messages
// in the trace, the grid library and window classes, the default program of
// a file type, the clipboard, and the texts of traces and error reports.
#include "buildpaths.h"
#include "comm/connection.h"
#include "comm/s3connectionlist.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "s3application.h"
#include "s3globaloptions.h"
#include "s3initapplication.h"
#include "widget/s3servicefunctions.h"
#include "widget/s3windowclasses.h"
#include "widget/s3windowfunctions.h"
#include "zapp/zcontrol.h"

#include <core/s3exception.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/registry.h>
#include <platform/winuser.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

QString g_traced;

struct TraceCapture
{
    TraceCapture()
    {
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool endOfLine) {
            g_traced += text;
            if (endOfLine)
                g_traced += QLatin1Char('\n');
        });
    }
    ~TraceCapture() { s3TestausProxy::instance()->setCallback(nullptr); }
};

} // namespace

TEST(ShellApplication, KeypadEnterAndDecimalKeysFollowTheSwitches)
{
    struct Case
    {
        bool enter2Tab, decimal2Point, decimal2Comma;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int expectedKey;
        Qt::KeyboardModifiers expectedModifiers;
        const char* expectedText;
    } cases[] = {
        {false, false, false, Qt::Key_Enter, Qt::KeypadModifier, "\r", Qt::Key_Return, Qt::NoModifier, "\r"},
        {true, false, false, Qt::Key_Enter, Qt::KeypadModifier, "\r", Qt::Key_Tab, Qt::NoModifier, "\r"},
        {true, false, false, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, "\r", Qt::Key_Backtab,
         Qt::NoModifier, "\r"},
        {false, true, false, Qt::Key_Comma, Qt::KeypadModifier, ",", Qt::Key_Period, Qt::KeypadModifier, "."},
        {false, false, true, Qt::Key_Period, Qt::KeypadModifier, ".", Qt::Key_Comma, Qt::KeypadModifier, ","},
        // The main keyboard's comma and a switch that is off leave the key alone.
        {false, true, true, Qt::Key_Comma, Qt::NoModifier, ",", Qt::Key_Comma, Qt::NoModifier, ","},
        {false, false, false, Qt::Key_Comma, Qt::KeypadModifier, ",", Qt::Key_Comma, Qt::KeypadModifier, ","},
        {true, true, true, Qt::Key_Return, Qt::NoModifier, "\r", Qt::Key_Return, Qt::NoModifier, "\r"},
    };
    s3GlobalOptions* options = glob::globalOptions();
    const s3GlobalOptions saved = *options;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(&c - cases).toStdString());
        options->useEnter2Tab = c.enter2Tab;
        options->useDecimal2Point = c.decimal2Point;
        options->useDecimal2Comma = c.decimal2Comma;
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text), true, 2);
        s3RewriteKeypadKey(event);
        EXPECT_EQ(event.key(), c.expectedKey);
        EXPECT_EQ(event.modifiers(), c.expectedModifiers);
        EXPECT_EQ(event.text(), QString::fromLatin1(c.expectedText));
        EXPECT_TRUE(event.isAutoRepeat());
        EXPECT_EQ(event.count(), 2);
    }
    *options = saved;
}

TEST(ShellApplication, QtMessagesGoToTheTraceExceptInAutotestMode)
{
    TraceCapture capture;
    QMessageLogContext context("file.cpp", 12, "f", "qt.qpa");
    qMessageHandler(QtWarningMsg, context, QStringLiteral("no screen"));
    EXPECT_EQ(g_traced, "[*** QtWarning qt.qpa ***] f no screen\n");
    g_traced.clear();
    glob::testFlags()->insert(199);
    qMessageHandler(QtWarningMsg, context, QStringLiteral("no screen"));
    glob::testFlags()->remove(199);
    EXPECT_TRUE(g_traced.isEmpty());
    // A fatal message takes the failed-assertion path (a throw in tests).
    EXPECT_THROW(qMessageHandler(QtFatalMsg, context, QStringLiteral("gone")), s3Exception);
}

// The grid library is a real library beside the program: loading it registers
// "DataTableDLL", the clean-up unloads it and the class goes with it; without
// the library the start-up's text names it.
TEST(ShellApplication, GridLibraryRegistersItsClassAndLeavesNoLibraryLoaded)
{
    SetDllDirectoryW(buildPath(WINVYX_PROGRAM_DIR).toStdWString().c_str());
    s3String error;
    ASSERT_TRUE(s3LoadGridLibrary(error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    s3RegisterWindowClasses();
    EXPECT_NE(GetModuleHandleW(L"pvdtblu.dll"), nullptr);
    WNDCLASSW wc{};
    EXPECT_TRUE(GetClassInfoW(nullptr, L"DataTableDLL", &wc));
    for (const char* name : {"DataTableDLL", "SysTreeView32", "s3COMWindow", "RichEdit20W", "SysMonthCal32"})
        EXPECT_NE(s3FindControlClassRoute(s3String(name)), nullptr) << name;
    HWND grid = CreateWindowExW(0, L"DataTableDLL", L"grid", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_NE(grid, nullptr);
    DestroyWindow(grid);

    s3UnregisterWindowClasses();
    EXPECT_EQ(GetModuleHandleW(L"pvdtblu.dll"), nullptr);
    EXPECT_FALSE(GetClassInfoW(nullptr, L"DataTableDLL", &wc));
    EXPECT_EQ(s3FindControlClassRoute(s3Literal("DataTableDLL")), nullptr);

    QTemporaryDir empty;
    SetDllDirectoryW(empty.path().toStdWString().c_str());
    EXPECT_FALSE(s3LoadGridLibrary(error));
    EXPECT_EQ(error, "Unable to load DataTable (pvdtblu.dll)");
    // The class record stays without a module, as the Part says.
    ASSERT_NE(s3FindControlClassRoute(s3Literal("DataTableDLL")), nullptr);
    EXPECT_EQ(s3FindControlClassRoute(s3Literal("DataTableDLL"))->module, nullptr);
    s3UnregisterWindowClasses();
    SetDllDirectoryW(nullptr);
    // A library name with a path is never loaded.
    EXPECT_EQ(LoadLibraryW(L"../app/pvdtblu.dll"), nullptr);
}

TEST(ShellApplication, DefaultProgramLosesOnlyItsPlaceholders)
{
    QTemporaryDir reg;
    RegSetStoreFolders(reg.path(), reg.path());
    {
        QSettings classes(RegStoreFile("HKEY_CLASSES_ROOT"), QSettings::IniFormat);
        classes.setValue(".doc/Default", "Word.Document");
        classes.setValue("Word.Document/shell/open/command/Default", "\"/opt/office/writer\" \"%1\" -n %1");
        classes.setValue(".xls/Default", "");
    }
    for (bool registry : {false, true}) {
        SCOPED_TRACE(registry ? "registry" : "association");
        if (registry)
            glob::testFlags()->insert(399);
        s3String error;
        EXPECT_EQ(s3GetDefaultProgram(s3Literal(".doc"), error), "\"/opt/office/writer\"  -n ");
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(s3GetDefaultProgram(s3Literal(".xls"), error), "");
        EXPECT_TRUE(error.startsWith(".xls: ")) << error.toStdString();
        glob::testFlags()->remove(399);
    }
    RegSetStoreFolders(QString(), QString());
}

TEST(ShellApplication, ClipboardAndSmallHelpers)
{
    EXPECT_FALSE(s3SetClipboardText(s3String()));
    ASSERT_TRUE(s3SetClipboardText(s3Literal("a#b\r\nc")));
    EXPECT_EQ(s3GetClipboardText(true), "a#b\nc");
    EXPECT_EQ(s3GetClipboardText(false), "a b\nc");
    EXPECT_FALSE(s3HasAllBits(0xff, 0));
    EXPECT_TRUE(s3HasAllBits(0x0f, 0x05));
    EXPECT_FALSE(s3HasAllBits(0x0a, 0x05));
    EXPECT_EQ(s3WithoutPlaceholders(s3Literal("\"C:\\p\\x.exe\" \"%1\"")), "\"C:\\p\\x.exe\" ");
}

TEST(ShellApplication, TraceTextAndErrorReportTextOfTheApplication)
{
    s3EventModel model;
    EXPECT_EQ(s3WindowTraceText(nullptr), "  ");
    EXPECT_EQ(s3WindowTraceText(&model), s3String::hex(unsigned(quintptr(&model)), 8, false) + "? ");
    {
        s3DocWindow frame(nullptr);
        model.registerFrame(&frame);
        EXPECT_EQ(s3WindowTraceText(&model), s3String::hex(unsigned(quintptr(&model)), 8, false) + "  ");
        model.unregisterFrame(&frame);
    }
    glob::testFlags()->insert(199);
    EXPECT_EQ(s3WindowTraceText(&model), "  ");
    glob::testFlags()->remove(199);

    connection* open = s3ConnectionList::createConnection();
    connection* closed = s3ConnectionList::createConnection();
    open->setConnected(true);
    EXPECT_EQ(s3AppErrorReportText(), "ServerConnections = 1\n\n");
    {
        // The open screens of the window menu follow, the newest first.
        s3EventModel customers, orders;
        s3DocWindow customersFrame(nullptr), ordersFrame(nullptr);
        customersFrame.setTitle(s3String("Kunden"));
        ordersFrame.setTitle(s3String("Aufträge"));
        customers.registerFrame(&customersFrame);
        orders.registerFrame(&ordersFrame);
        customers.registerWindowMenu(false);
        orders.registerWindowMenu(false);
        EXPECT_EQ(s3AppErrorReportText(), "ServerConnections = 1\n\nmask1 = Aufträge\nmask2 = Kunden\n");
        orders.unregisterWindowMenu();
        customers.unregisterWindowMenu();
        orders.unregisterFrame(&ordersFrame);
        customers.unregisterFrame(&customersFrame);
    }
    open->setConnected(false);
    s3ConnectionList::closeConnectionAndWindows(open, true);
    s3ConnectionList::closeConnectionAndWindows(closed, true);
    EXPECT_EQ(s3AppErrorReportText(), "ServerConnections = 0\n\n");
}
