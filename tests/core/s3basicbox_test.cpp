/*
 * Drives s3BasicBox::show() and the helpers around it, partly with real Qt boxes and partly in
 * automatic runs where none opens. As show() blocks until its box is closed, a test calls
 * answerNextBox() first; its timer fires inside the box's event loop, copies what the box shows
 * into a SeenBox and clicks the answer. Trace texts arrive through the s3TestausProxy callback in
 * the shared list traceLines, which the fixture empties before each test. Further tests check the
 * mapping to and from Windows message box numbers and the help page.
 */
#include <core/s3appidentity.h>
#include <core/s3basicbox.h>
#include <core/s3commandlineparser.h>
#include <core/s3exception.h>
#include <core/s3logfilestream.h>
#include <core/s3messagedictionary.h>
#include <core/s3messagedictionarywriter.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
QStringList traceLines;
void collect(const s3String& text, bool)
{
    traceLines << text;
}

struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Presses `answer` on the next box that opens and records what it showed.
void answerNextBox(QMessageBox::StandardButton answer, SeenBox* seen)
{
    // Lives on the heap because this function returns before the box opens; it deletes itself
    // after the answer. `seen` must stay alive until then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box is open yet, so the timer simply tries again 5 ms later.
        if (!box)
            return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->buttons = box->standardButtons();
        // The click closes the box, so everything is read before it. The answer must be one of the
        // box's buttons, as button() returns null for others.
        box->button(answer)->click();
        timer->stop();
        // The timer's own signal is still being delivered here, so it may only be deleted later.
        timer->deleteLater();
    });
    timer->start(5);
}

class BasicBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        traceLines.clear();
        s3TestausProxy::instance()->setCallback(collect);
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        // Done here rather than in the tests, because TearDown() also runs after a failed ASSERT
        // and a flag left set would change the tests that follow.
        for (int f : {195, 199, 334, 335, 336})
            glob::testFlags()->remove(f);
    }
};
} // namespace

TEST_F(BasicBoxTest, ShowsTheQtBoxAndReturnsTheAnswer)
{
    SeenBox seen;
    answerNextBox(QMessageBox::No, &seen);
    glob::testFlags()->insert(195);
    glob::testFlags()->insert(334);
    glob::testFlags()->insert(335);
    glob::testFlags()->insert(336);
    // Yes is the default and No gets clicked, so a result of No can only come from the click.
    const auto result = s3BasicBox::show(QMessageBox::Question, "Title", "Really?",
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, true);
    EXPECT_EQ(result, QMessageBox::No);
    EXPECT_EQ(seen.title, QStringLiteral("Title"));
    EXPECT_EQ(seen.text, QStringLiteral("Really?"));
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(traceLines, QStringList({"WINDOW: Title\nReally?",
                                       "s3BasicBox::show() isNativeWindows=false title='Title' text='Really?'"}));
}

TEST_F(BasicBoxTest, TitleComesFromTheIdentityOrTheDictionary)
{
    SeenBox seen;
    // Without a dictionary text 890 the application's name is the title.
    s3UnloadMessageDictionary();
    answerNextBox(QMessageBox::Ok, &seen);
    s3ShowWarningMessage("careful");
    EXPECT_EQ(seen.title, QCoreApplication::applicationName());
    EXPECT_EQ(seen.icon, QMessageBox::Warning);

    // With one, that text.
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    s3MessageDictionaryWriter writer;
    writer.setText(890, 0, "Meldung von Vozu");
    ASSERT_TRUE(writer.writeFile(dir.filePath("data/d.bin"), "004", 33, nullptr));
    // The loader is given no path: it finds data/msg.dat from the current directory, and that file
    // in turn names d.bin beside it. This is why the test changes directory before loading.
    ASSERT_TRUE(s3MessageDictionaryWriter::writePointerFile(dir.filePath("data/msg.dat"), "d.bin", nullptr));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    s3String error;
    ASSERT_TRUE(s3LoadMessageDictionary(&error)) << error.toStdString();
    answerNextBox(QMessageBox::Ok, &seen);
    s3ShowWarningMessage("careful");
    s3UnloadMessageDictionary();
    // The temporary directory is removed at the end of the test and must not be the current one by
    // then.
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(seen.title, QStringLiteral("Meldung von Vozu"));

    // The dictionary is unloaded by now, so this step sets the identity's title against the
    // application name only.
    glob::appIdentity()->activate("acme");
    glob::appIdentity()->setDefaultWindowTitle("ACME");
    answerNextBox(QMessageBox::Ok, &seen);
    s3ShowInformationMessage("info");
    EXPECT_EQ(seen.title, glob::appIdentity()->windowTitle());
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST_F(BasicBoxTest, CriticalTextsGoToTheOpenErrorLogOrTheTraceInAutotests)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("error.txt");
    ASSERT_TRUE(s3LogFileStream::open("error", log, 106));
    // No answer is prepared, as no box opens: with the "error" stream open the text goes to its
    // file and show() returns Ok by itself.
    EXPECT_EQ(s3BasicBox::show(QMessageBox::Critical, "", "it broke", QMessageBox::Ok, QMessageBox::NoButton, false),
              QMessageBox::Ok);
    s3LogFileStream::close("error");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(f.readAll(), QByteArray("s3BasicBox::show(): it broke\n"));

    glob::testFlags()->insert(199);
    s3ShowCriticalMessage("  \tfailed\n  ");
    // Only the outer blanks are cut; the tab and the line break stay, and no title line is traced.
    EXPECT_EQ(traceLines, QStringList({"WINDOW: \tfailed\n"}));
}

// An automatic run has no one to close a box: each is traced and answered
// with its default, else its first answer, and none opens.
TEST_F(BasicBoxTest, AnAutomaticRunTracesEachBoxAndTakesItsDefault)
{
    using B = QMessageBox;
    glob::testFlags()->insert(199);
    glob::testFlags()->insert(195);
    const struct
    {
        B::StandardButtons buttons;
        B::StandardButton defaultButton;
        B::StandardButton answer;
    } cases[] = {
        {B::Ok, B::NoButton, B::Ok},
        {B::Yes | B::No, B::No, B::No},
        {B::Yes | B::No | B::Cancel, B::NoButton, B::Yes},
        {B::Retry | B::Cancel, B::NoButton, B::Retry},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that a single entry proves that flags 199 and 195 together do
        // not trace a box twice.
        traceLines.clear();
        EXPECT_EQ(s3BasicBox::show(B::Information, "Usage", "winvyx [options]", c.buttons, c.defaultButton, false),
                  c.answer);
        EXPECT_EQ(traceLines, QStringList({"WINDOW: Usage\nwinvyx [options]"})) << "traced once";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(BasicBoxTest, NativeTypesAndResultsByTable)
{
    using B = QMessageBox;
    struct TypeCase
    {
        B::StandardButtons buttons;
        B::Icon icon;
        unsigned type;
    } types[] = {
        {B::Ok, B::Warning, 0x30},
        {B::Ok, B::Critical, 0x10},
        {B::Yes | B::No | B::Cancel, B::Critical, 0x13},
        {B::Yes | B::No, B::Question, 0x24},
        {B::Ok | B::Cancel, B::Information, 0x41},
        {B::Retry | B::Cancel, B::NoIcon, 0x05},
        {B::Save, B::NoIcon, 0x00},
    };
    // The table holds only the button and icon bits; 0x1000 and 0x40000 come on top in each case.
    // Yes, No and Cancel with Critical give 0x03 | 0x10 = 0x13. Save has no counterpart and gets
    // 0x00.
    for (const TypeCase& c : types)
        EXPECT_EQ(s3GetWinMessageBoxType(c.buttons, c.icon), c.type | 0x1000u | 0x40000u) << c.type;
    glob::testFlags()->insert(229);
    EXPECT_EQ(s3GetWinMessageBoxType(B::Ok, B::Warning), 0x30u | 0x1000u | 0x40000u | 0x100000u);
    glob::testFlags()->remove(229);

    struct ResultCase
    {
        int result;
        B::StandardButton button;
    } results[] = {{1, B::Ok}, {2, B::Cancel}, {6, B::Yes}, {7, B::No}, {4, B::Retry}, {3, B::NoButton}, {5, B::NoButton}};
    // Results 3 and 5 belong to none of the mapped buttons and become NoButton.
    for (const ResultCase& c : results)
        EXPECT_EQ(s3GetQtStandardButton(c.result), c.button) << c.result;

    // The loop above passed the same 3 without this flag and left no trace, so both lines stem
    // from the call below. NoButton is traced as 0.
    glob::testFlags()->insert(334);
    s3GetQtStandardButton(3);
    EXPECT_EQ(traceLines, QStringList({"s3GetQtStandardButton(): unerwartetes Ergebnis von MessageBox(): 3",
                                       "s3GetQtStandardButton() button=0"}));
}

TEST(BasicBoxParentTest, ABasicBoxNeverHasAParent)
{
    QWidget parent;
    EXPECT_THROW(s3BasicBox box(&parent), s3Exception);
}

TEST_F(BasicBoxTest, HelpPageBoxes)
{
    s3CommandLineParser parser;
    SeenBox seen;
    answerNextBox(QMessageBox::Ok, &seen);
    // Result 1 with an error text returns true and shows it as a heading in a warning. Results 0
    // and 2 without a text return false and show plain information.
    EXPECT_TRUE(parser.showHelp(1, "Unknown option 'x'."));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_TRUE(seen.text.startsWith(QLatin1String("<html><head/><body><h2>Unknown option 'x'.</h2><pre>")));
    for (int result : {0, 2}) {
        answerNextBox(QMessageBox::Ok, &seen);
        EXPECT_FALSE(parser.showHelp(result, s3String()));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_FALSE(seen.text.contains(QLatin1String("<h2>")));
    }
}
