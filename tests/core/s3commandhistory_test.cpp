/*
 * Follows the list of recent commands in s3CommandHistory through recording and through the user
 * file, then checks the save claim and the title suffix of s3User. Entries are pairs of command
 * and text, the newest first. prepend() records only while s3User is saving, so the fixture calls
 * startSaving() after its reset(). Whether entries are kept and how many is decided by
 * glob::userOptions(), whose limit can come from the same file as the entries.
 */
#include <core/s3commandhistory.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include "../support/testsupport.h"

#include <core/s3session.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class s3CommandHistoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s3User::instance()->reset();
        s3User::instance()->startSaving();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("userfile1");
    }
    void TearDown() override { s3User::instance()->reset(); }
    void writeFixture(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Joins each entry as command=text, so "=ohne" is an entry without a command.
    static QStringList commands()
    {
        QStringList list;
        for (const s3CommandEntry& e : s3CommandHistory::instance()->entries())
            list << e.first + "=" + e.second;
        return list;
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(s3CommandHistoryTest, UserFileRoundTripKeepsTheLayoutAndTheLimit)
{
    writeFixture("[version]\nformat=2\n\n[options.history]\nmaxCmdHistory=2\n\n"
                 "[cmdHistory]\nsize=3\ntxt1=Neu\ncmd1=c1\ntxt2=Mitte\ncmd2=c2\ntxt3=Alt\ncmd3=c3\n");
    // The file's own limit of 2 already applies to its three entries, so the oldest, c3, is
    // dropped on reading.
    s3User::instance()->readHistory(path);
    EXPECT_EQ(glob::userOptions()->maxCmdHistory, 2);
    EXPECT_EQ(commands(), QStringList({"c1=Neu", "c2=Mitte"}));
    EXPECT_FALSE(s3User::instance()->hasHistory());

    // A command already listed moves to the front with its new text: c2=Mitte2, c1=Neu. The entry
    // without a command then pushes c1 out.
    s3CommandHistory::instance()->prepend("c2", "Mitte2", false);
    s3CommandHistory::instance()->prepend("", "ohne", false);
    EXPECT_EQ(commands(), QStringList({"=ohne", "c2=Mitte2"}));
    s3User::instance()->writeHistory(path);

    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("cmdHistory/size").toInt(), 2);
    EXPECT_EQ(file.value("cmdHistory/txt1").toString(), QString("ohne"));
    EXPECT_EQ(file.value("cmdHistory/cmd1").toString(), QString());
    EXPECT_EQ(file.value("cmdHistory/txt2").toString(), QString("Mitte2"));
    EXPECT_EQ(file.value("cmdHistory/cmd2").toString(), QString("c2"));
    // Entries beyond the new size must vanish from the file, not just be left uncounted.
    EXPECT_FALSE(file.contains("cmdHistory/txt3"));
    EXPECT_EQ(file.value("options.history/maxCmdHistory").toInt(), 2);
}

TEST_F(s3CommandHistoryTest, AClearedHistoryStaysClearedAfterTheNextLogin)
{
    writeFixture("[version]\nformat=2\n\n[cmdHistory]\nsize=1\ntxt1=Alt\ncmd1=c1\n");
    s3User::instance()->readHistory(path);
    ASSERT_EQ(commands(), QStringList({"c1=Alt"}));
    // Unchanged: the file keeps its entries.
    s3User::instance()->writeHistory(path);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("cmdHistory/size").toInt(), 1);
    // Emptied by the user: the next login must not bring the entries back.
    s3CommandHistory::instance()->setMaxSize(0);
    // writeHistory() leaves the file alone while nothing has changed, so without this mark the old
    // entries would survive there.
    s3CommandHistory::instance()->setChanged(true);
    s3User::instance()->writeHistory(path);
    // Plays the next login: state is dropped, saving starts and the same file is read again.
    s3User::instance()->reset();
    s3User::instance()->startSaving();
    s3User::instance()->readHistory(path);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_FALSE(QSettings(path, QSettings::IniFormat).contains("cmdHistory/txt1"));
}

TEST_F(s3CommandHistoryTest, ACountBeyondWhatTheHistoryKeepsIsADamagedFile)
{
    // 1001 is one more than the 1000 entries a file may hold, so even the valid first entry is
    // ignored. The huge option value is read too, but the loop below still stops at 1000.
    writeFixture("[version]\nformat=2\n\n[options.history]\nmaxCmdHistory=2147483647\n\n"
                 "[cmdHistory]\nsize=1001\ntxt1=Neu\ncmd1=c1\n");
    s3User::instance()->readHistory(path);
    EXPECT_TRUE(commands().isEmpty());
    // The option cannot make the history longer than a file may hold.
    for (int i = 1; i <= 1001; ++i)
        s3CommandHistory::instance()->prepend(QString("k%1").arg(i), "t", false);
    EXPECT_EQ(commands().size(), 1000);
}

TEST_F(s3CommandHistoryTest, RecordingRules)
{
    s3CommandHistory* h = s3CommandHistory::instance();
    glob::userOptions()->useCmdHistory = false;
    h->prepend("a", "A", false);
    EXPECT_TRUE(h->entries().isEmpty());
    // Despite its name, size() returns a pair whose first part is the command passed last. It is
    // updated even when no entry is stored, be it because the option is off or, as below, because
    // the text is empty.
    EXPECT_EQ(h->size().first, QString("a"));
    glob::userOptions()->useCmdHistory = true;
    h->prepend("b", "", false);
    EXPECT_TRUE(h->entries().isEmpty());
    EXPECT_EQ(h->size().first, QString("b"));
    s3User::instance()->endSaving();
    h->prepend("c", "C", false);
    // After endSaving() a call is ignored entirely: the last command remains "b".
    EXPECT_EQ(h->size().first, QString("b"));
    EXPECT_TRUE(h->entries().isEmpty());
    s3User::instance()->startSaving();
    for (int i = 1; i <= 16; ++i)
        h->prepend(QString("k%1").arg(i), "t", false);
    // The limit is 15 when no file sets another, so the 16th command drops k1 and k2 becomes the
    // oldest.
    EXPECT_EQ(h->entries().size(), 15);
    EXPECT_EQ(h->entries().last().first, QString("k2"));
}

TEST_F(s3CommandHistoryTest, SaveClaimsAndTitle)
{
    s3User* u = s3User::instance();
    // The flag can be claimed once: a second claim fails until it is released, while releasing it
    // succeeds even when nobody holds it.
    EXPECT_TRUE(u->setSaveSettingsFlag(true));
    EXPECT_FALSE(u->setSaveSettingsFlag(true));
    EXPECT_TRUE(u->setSaveSettingsFlag(false));
    EXPECT_TRUE(u->setSaveSettingsFlag(false));
    glob::session()->setUserCode("anna");
    glob::session()->setClientName("");
    glob::userOptions()->useUserNameInTitle = true;
    glob::userOptions()->useMandantInTitle = true;
    // An empty client name is left out together with its "@", although its option is on.
    EXPECT_EQ(u->titleSuffix(), QString("  [anna]"));
    glob::session()->setClientName("M1");
    EXPECT_EQ(u->titleSuffix(), QString("  [anna@M1]"));
    glob::userOptions()->useUserNameInTitle = false;
    EXPECT_EQ(u->titleSuffix(), QString("  [M1]"));
    // The session is shared with other tests, so the names set here are cleared again.
    glob::session()->setClientName("");
    glob::session()->setUserCode("");
}
