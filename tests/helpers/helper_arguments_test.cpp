// Every helper program started with words that Qt would take for its own
// options: they reach the program as its arguments and never Qt, so a job's
// printer named like an option is the printer, and no word makes a helper
// choose another window system or read a style sheet.
#include "buildpaths.h"
#include "helperprocess.h"
#include "../support/testsupport.h"

#if defined(MAPIMAILER_PATH) && defined(OUTLOOKMAILER_PATH) && defined(GUILAUNCH_PATH) && defined(ACROBATPRINTER_PATH)

namespace {

TEST(HelperArguments, QtOptionsAreTheHelpersOwnArguments)
{
    struct Case
    {
        const char* name;
        QString program;
        QStringList arguments;
        int exitCode;
        QString box; // a part of the one box the run shows
    } cases[] = {
        {"MapiMailerPlatform", buildPath(MAPIMAILER_PATH), {"-platform", "xcb"}, 1, "Unknown options: p, l, a, t, f, o, r, m."},
        {"OutlookMailerPlatform", buildPath(OUTLOOKMAILER_PATH), {"-platform", "xcb"}, 1, "Unknown options: p, l, a, t, f, o, r, m."},
        {"GuilaunchPlatform", buildPath(GUILAUNCH_PATH), {"-platform", "xcb"}, 1, "Unknown options: p, l, a, t."},
        {"AcrobatPrinterPlatform", buildPath(ACROBATPRINTER_PATH), {"-platform", "xcb"}, 3, "File [-platform] not found."},
        {"GuilaunchStyleSheet", buildPath(GUILAUNCH_PATH), {"-stylesheet", "/dev/zero"}, 1, "Unknown options: s, t, y, l, e, s, e, e, t."},
        {"AcrobatPrinterStyleSheet", buildPath(ACROBATPRINTER_PATH), {"-stylesheet", "/dev/zero"}, 3, "File [-stylesheet] not found."},
        {"MapiMailerJobAfterOption", buildPath(MAPIMAILER_PATH), {"-reverse", "job.aml"}, 1, "Unknown options: r, e, v, e, r, s, e."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        writeTestFile(dir, "job.aml", "[VODIDIDU]\nTO1=a@example.com\n");
        // A display that is not there: Qt on it would end the program.
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
        // OutlookMailer finds its message dictionary in the build folder.
        const HelperRun run = runHelper(c.program, c.arguments, dir, buildpaths::buildDir(), env);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.output.toStdString();
        EXPECT_EQ(1, run.boxes.size()) << run.output.toStdString();
        EXPECT_TRUE(run.boxes.value(0)["text"].toString().contains(c.box.toHtmlEscaped()))
            << run.boxes.value(0)["text"].toString().toStdString();
        EXPECT_TRUE(outboxFiles(dir).isEmpty());
    }
}

// The printer comes from the server: named like a Qt option, it is still the
// printer, and the reader gets it as such.
TEST(HelperArguments, APrinterNamedLikeAQtOptionGetsTheJob)
{
    for (const char* printer : {"-reverse", "-platform", "-style=windows"}) {
        SCOPED_TRACE(printer);
        QTemporaryDir dir;
        QFile::copy(sourcePath("fuzz/corpus/fuzz_pdfreader_pages/text_page.pdf"), dir.filePath("invoice.pdf"));
        const HelperRun run = runHelper(buildPath(ACROBATPRINTER_PATH), {"invoice.pdf", printer}, dir, dir.path(),
                                        readerInstalled(dir));
        EXPECT_EQ(0, run.exitCode) << run.output.toStdString();
        EXPECT_TRUE(run.boxes.isEmpty());
        EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("printed/%1/invoice.pdf").arg(printer))).size(), 0);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("printed/print-dialog")));
    }
}

} // namespace

#endif
