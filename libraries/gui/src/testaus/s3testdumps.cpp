/*
 * Writes diagnostic facts to the trace, each dump being a free function that keeps no state. The
 * dictionary function also puts a question to the user and is the one that touches shared state:
 * it switches the program's language for a moment and puts it back. The exception functions build
 * on each other, the list run calling the single-code function for each entry of one constant
 * table.
 */
#include "testaus/s3testdumps.h"

#include "dialog/s3messagebox.h"
#include "testaus/testauseventmodel.h"

#include <core/s3envvar.h>
#include <core/s3errorreport.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3universalexceptionhandler.h>

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QSysInfo>

namespace {

// Codes are traced in the order they stand here. The element type has to be unsigned: values from
// 0x80000000 up do not fit a 32-bit int, and the braces would refuse to narrow them.
const quint32 kKnownCodes[] = {0xC0000005, 0x80000002, 0x80000003, 0x80000004, 0xC000008C, 0xC000008D, 0xC000008E,
                               0xC000008F, 0xC0000090, 0xC0000091, 0xC0000092, 0xC0000093, 0xC0000094, 0xC0000095,
                               0xC0000096, 0xC0000006, 0xC000001D, 0xC0000025, 0xC00000FD, 0xC0000026, 0x80000001,
                               0xC0000008, 0xC015000F, 0xC0150010, 0xC000001E};

} // namespace

void s3TestDumpSystemInfo()
{
    glob::traceLine(s3Literal("QSysInfo::prettyProductName()      %1").arg(QSysInfo::prettyProductName()));
    glob::traceLine(s3Literal("          buildAbi()               %1").arg(QSysInfo::buildAbi()));
    glob::traceLine(s3Literal("          buildCpuArchitecture()   %1").arg(QSysInfo::buildCpuArchitecture()));
    // Can differ from the build architecture above, for instance when a 32-bit program runs on a
    // 64-bit system.
    glob::traceLine(s3Literal("          currentCpuArchitecture() %1").arg(QSysInfo::currentCpuArchitecture()));
    glob::traceLine(s3Literal("          kernelType()             %1").arg(QSysInfo::kernelType()));
    glob::traceLine(s3Literal("          kernelVersion()          %1").arg(QSysInfo::kernelVersion()));
    glob::traceLine(s3Literal("          productType()            %1").arg(QSysInfo::productType()));
    glob::traceLine(s3Literal("          productVersion()         %1").arg(QSysInfo::productVersion()));
}

void s3TestDumpGpuInfo() { glob::traceLine(s3GpuDescription()); }

void s3TestDumpQtInfo()
{
    const s3String file = s3Literal("Qt5Core.dll");
    glob::traceLine(s3Literal("%1 %2").arg(file, s3GetFileVersion(file)));
    glob::traceLine(s3Literal("LibraryExecutablesPath: %1").arg(QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath)));
    glob::traceLine(s3Literal("PluginsPath:            %1").arg(QLibraryInfo::location(QLibraryInfo::PluginsPath)));
    glob::traceLine(s3Literal("$(QTDIR):               %1").arg(static_cast<const QString&>(s3EnvVar(s3Literal("QTDIR")))));
}

void s3TestDumpApplicationInfo()
{
    glob::traceLine(s3Literal("organizationDomain():  %1").arg(QCoreApplication::organizationDomain()));
    glob::traceLine(s3Literal("organizationName():    %1").arg(QCoreApplication::organizationName()));
    glob::traceLine(s3Literal("applicationName():     %1").arg(QCoreApplication::applicationName()));
    glob::traceLine(s3Literal("applicationVersion():  %1").arg(QCoreApplication::applicationVersion()));
    glob::traceLine(s3Literal("applicationFilePath(): %1").arg(QCoreApplication::applicationFilePath()));
    glob::traceLine(s3Literal("applicationPid():      %1").arg(QCoreApplication::applicationPid()));
    glob::traceLine(s3Literal("libraryPaths():        ") + s3String(QCoreApplication::libraryPaths().join(QStringLiteral(", "))));
    glob::traceLine(s3Literal("font():                %1").arg(QApplication::font().toString()));
}

void s3TestShowDictionaryText(testausEventModel* console, int number)
{
    // Letter and text are fetched before any switch: the letter is what the language goes back to
    // afterwards, and the text has to be the one of the language the user works in.
    const s3String letter = s3CurrentLanguage();
    const s3String current = s3GetMessageText(number);
    s3String german = current;
    // With German already current there is nothing to switch: the text read above serves, and the
    // second line is left out of trace and box.
    if (letter != QLatin1String("D")) {
        s3SetLanguage(s3Literal("D"), s3String());
        german = s3GetMessageText(number);
        s3SetLanguage(letter, s3String());
    }
    glob::traceLine(s3Literal("%1.D: %2").arg(number).arg(german));
    s3String question = s3Literal("Text aus Dictionary: msg(%1)\n\n").arg(number) + s3Literal("D: %1\n").arg(german);
    if (letter != QLatin1String("D")) {
        // Letter and text go in through one arg() call, so a place marker such as %1 inside the
        // message text is not filled by a later call.
        glob::traceLine(s3Literal("%1.%2: %3").arg(number).arg(letter, current));
        question += s3Literal("%1: %2\n\n").arg(letter, current);
    }
    question += s3Literal("Nächsten Text anzeigen?");
    s3QuestionBox(console, s3Literal("SPRACHE_MSGTEXT_RESULT"), question, BU_YES_NO);
}

void s3TestTraceExceptionText(quint32 code)
{
    s3String name = s3ExceptionCodeName(code);
    // This system keeps no message table of exception texts.
    s3String text;
    if (text.isEmpty())
        text = s3Literal("<null>");
    // Eight digits with leading zeros, so code 5 without a name becomes 0x00000005.
    if (name.isEmpty())
        name = s3Literal("0x") + s3String(QString::number(code, 16).rightJustified(8, QLatin1Char('0')));
    // leftJustified() pads but does not cut: a name longer than 25 characters stays whole and
    // pushes its text to the right.
    glob::traceLine(s3Literal("%1: %2").arg(name.leftJustified(25, QLatin1Char(' ')), text));
}

void s3TestTraceKnownExceptionTexts()
{
    for (quint32 code : kKnownCodes)
        s3TestTraceExceptionText(code);
}
