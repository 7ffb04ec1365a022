// The file choosers of both looks, answered by a person's typing and clicks
// scheduled before the dialog opens: the folder a preset name gives, the
// all-files filter offered last, cancel as an empty answer, the record of the
// native dialog, and its colouring by the theme.
#include "widget_support.h"

#include "filedialog_support.h"
#include "../../../support/testsupport.h"

#include "widget/filedialog/s3filedialog.h"
#include "widget/filedialog/s3filedialogbasewin.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Call it before the chooser: the chooser comes back only once the dialog is answered, so the
// typing has to be scheduled first. Read the shared record after the chooser has returned, when
// what was seen of the dialog is in it. An empty string cancels instead of typing a name.
std::shared_ptr<SeenFileDialog> answer(const QString& typed) { return answerFileDialog(typed); }

class FileDialogs : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        existing = dir.filePath(QStringLiteral("brief.txt"));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file stays empty, since the tests need only its name and the fact that it exists.
        f.close();
        frame = makeFrame(GetParam());
        QApplication::setActiveWindow(shownWidget(frame)->window());
    }
    // If an assertion in SetUp fails before the frame is made, TearDown still runs and deletes a
    // null pointer, which does nothing.
    void TearDown() override { delete frame; }
    QWidget* parent() { return frame->qWidget(); }

    QTemporaryDir dir;
    QString existing;
    s3DocWindow* frame = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, FileDialogs, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(FileDialogs, OpeningStartsInThePresetsFolderOffersAllFilesLastAndReturnsTheChosenPath)
{
    const auto seen = answer(QStringLiteral("brief.txt"));
    // The preset's folder and the start folder differ on purpose, so the folder seen shows which
    // of the two wins. Only a bare name is typed, yet the full path must come back.
    const s3String chosen = s3FileDialog::getOpenFileName(parent(), "Text einfügen", existing, "/elsewhere", "txt",
                                                          {s3FileFilter("Texte", "*.txt *.log")});
    EXPECT_EQ(chosen, existing);
    EXPECT_EQ(seen->folder, QDir(dir.path()).absolutePath()) << "the preset's folder, whatever the start folder";
    EXPECT_EQ(seen->title, QStringLiteral("Text einfügen"));
    // One filter is passed and two are seen: the second is the all-files filter added behind it.
    ASSERT_EQ(seen->filters.size(), 2);
    EXPECT_TRUE(seen->filters[0].startsWith(QStringLiteral("Texte (*.txt"))) << seen->filters[0].toStdString();
    EXPECT_TRUE(seen->filters[1].endsWith(QStringLiteral("(*)"))) << "all files, last: " << seen->filters[1].toStdString();
    EXPECT_TRUE(seen->filters[0].startsWith(seen->selectedFilter)) << "the first filter is chosen";

    // No filters at all: the all-files filter alone. Escape cancels: empty.
    const auto cancelled = answer(QString());
    EXPECT_TRUE(s3FileDialog::getOpenFileName(parent(), "Öffnen", "brief.txt", dir.path(), "", {}).isEmpty());
    EXPECT_EQ(cancelled->filters.size(), 1);
    EXPECT_EQ(cancelled->folder, QDir(dir.path()).absolutePath()) << "a bare name opens in the start folder";
}

TEST_P(FileDialogs, SavingAsksBeforeOverwritingOnlyWhenTold)
{
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        // With confirmation on, a new name is typed, so no overwrite question can hold up the
        // answer. With it off, the existing file is typed and must come back at once.
        const auto seen = answer(confirm ? QStringLiteral("neu.txt") : QStringLiteral("brief.txt"));
        const s3String chosen = s3FileDialog::getSaveFileName(parent(), "Speichern unter", confirm, existing, "", "txt",
                                                              {s3FileFilter("Texte", "*.txt")});
        EXPECT_EQ(seen->confirmsOverwrite, confirm);
        EXPECT_EQ(chosen, confirm ? dir.filePath(QStringLiteral("neu.txt")) : existing)
            << "an existing file is returned without a question";
    }
}

TEST(NativeFileDialog, TheRecordCarriesFiltersFolderNameAndFlagsAsTheSystemTakesThem)
{
    const s3FileFilterList filters{s3FileFilter("Texte", "*.txt"), s3FileFilter("Alle", "*.*")};
    const s3FileOpenDialogWin dialog(nullptr, "Laden", "", ".", "txt", filters);
    const OPENFILENAMEW& ofn = dialog.record();
    // The filter text has nulls inside, so its length is given: 13+1, 5+1, 10+1 and 3 characters
    // make 34, three written nulls make 37, and the literal's own ending null is the 38th.
    const std::wstring filter(ofn.lpstrFilter, 38);
    EXPECT_EQ(filter, std::wstring(L"Texte (*.txt)\0*.txt\0Alle (*.*)\0*.*\0\0\0", 38));
    // The whole flag word is compared, so one flag too many fails as well as one missing.
    EXPECT_EQ(ofn.Flags, 0x0088000Cu);
    // Windows counts the filters from 1, so this is the first one.
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(ofn.nMaxFile, 1000u);
    EXPECT_EQ(ofn.hwndOwner, nullptr);
    EXPECT_EQ(dialog.initialDirectory(), ".") << "the working folder stays";
    EXPECT_EQ(std::wstring(ofn.lpstrTitle), L"Laden");
    EXPECT_EQ(std::wstring(ofn.lpstrDefExt), L"txt");

    const QString longName = QString(1200, QLatin1Char('x'));
    const s3FileSaveAsDialogWin cut(nullptr, "", "/tmp/" + longName, "", "", {});
    // The buffer of 1000 characters includes the ending null, which leaves 999 for the name. Of
    // the 1200 typed here the first 999 remain, and the folder is split off before the cut.
    EXPECT_EQ(cut.fileName(), longName.left(999)) << "a preset name longer than the buffer is cut";
    EXPECT_EQ(cut.initialDirectory(), "/tmp");
    EXPECT_FALSE(cut.record().Flags & OFN_ENABLEHOOK) << "no theme colour, no hook";
}

TEST(NativeFileDialog, AThemeDialogColourColoursTheNativeDialogThroughItsHook)
{
    // Declared before the frame, the theme is in force when frame and dialog are made and goes
    // only after the frame is deleted.
    const ScopedTheme theme("colorDialog=250,235,200\n");
    std::unique_ptr<s3DocWindow> frame(makeFrame(Look::Native));
    const auto seen = answer(QString());
    EXPECT_TRUE(s3FileDialog::getSaveFileName(frame->qWidget(), "Export", true, "", QDir::tempPath(), "", {}).isEmpty());
    EXPECT_EQ(seen->background, QColor(250, 235, 200));
}
