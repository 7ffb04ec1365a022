/*
 * Checks the per-user history of recently used objects, kept as one list per screen with the
 * screens themselves ordered by latest use. Most tests set options or write an INI file, let
 * s3User load it into the s3ObjectHistory singleton, add objects, and compare the lists or the
 * file written back. User, history, options and test flags are shared by the whole process, so the
 * fixture resets the user around each test and flags are removed right after use. A small separate
 * test covers s3AutoValue.
 */
#include <core/s3objecthistory.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include "../support/testsupport.h"

#include <core/s3autovalue.h>
#include <core/s3columnconfig.h>
#include <core/s3commandhistory.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Separates the bracketed part of an object descriptor from its text in the joined form.
const QChar can(0x18);

class s3ObjectHistoryTest : public ::testing::Test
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
    // The file is closed when this function returns, so its content is complete on disk before
    // readHistory runs.
    void writeFixture(const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList objects(int screen)
    {
        s3ObjectList list;
        QStringList texts;
        // The marker "none" records that objectHistory returned false, which an empty list alone
        // would not show.
        if (!s3ObjectHistory::instance()->objectHistory(screen, list))
            texts << "none";
        for (const s3DbObjectDescriptor& o : list)
            texts << o.joined();
        return texts;
    }
    static QStringList screens()
    {
        QStringList keys;
        for (const s3String& key : s3ObjectHistory::instance()->screens())
            keys << key;
        return keys;
    }
    static void add(int screen, const QString& text)
    {
        s3ObjectHistory::instance()->addToObjectHistory(screen, s3DbObjectDescriptor(text), false);
    }
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(s3ObjectHistoryTest, UserFileRoundTripKeepsScreenAndObjectOrder)
{
    // In mask.7_1 the doubled quote ends the quoted part and opens a new one. Without it QSettings
    // would take the digits of "12345" as part of the hex escape \x18.
    writeFixture("[version]\nformat=2\n\n[options.history]\nmaxMaskObjectHistory=2\n\n"
                 "[maskHistory]\nsize=3\nlast1=7\nlast2=3\nlast3=12\n\n"
                 "[objectHistory]\nmask.7_size=1\nmask.7_1=\"(7,1,2)\\x18\"\"12345 ABC\"\n"
                 "mask.3_size=3\nmask.3_1=300 A\nmask.3_2=301 B\nmask.3_3=302 C\n"
                 "mask.12_size=1\nmask.12_1=1200 X\nmask.99_size=1\nmask.99_1=9900 Z\n");
    s3User* user = s3User::instance();
    user->readHistory(path);
    const QString described = QString("(7,1,2)") + can + "12345 ABC";
    EXPECT_EQ(screens(), QStringList({"7", "3", "12"}));
    EXPECT_EQ(objects(7), QStringList({described}));
    EXPECT_EQ(objects(3), QStringList({"300 A", "301 B"})); // the newest within the limit
    // Screen 99 has objects in the file but is not listed in maskHistory, so it is not loaded.
    EXPECT_EQ(objects(99), QStringList({"none"}));
    // Loading alone does not count as something to save.
    EXPECT_FALSE(user->hasHistory());

    // Adding moves the screen to the front: 7 3 12 becomes 12 7 3, and the next call makes it 3 12
    // 7.
    add(12, "1201 Y");
    add(3, "301 B2"); // the same object as "301 B": it moves to the front
    EXPECT_EQ(screens(), QStringList({"3", "12", "7"}));
    EXPECT_EQ(objects(3), QStringList({"301 B2", "300 A"}));
    // Counts additions since the last save, here one for screen 12 and one for screen 3.
    EXPECT_EQ(s3ObjectHistory::instance()->unsavedCount(), 2);
    EXPECT_TRUE(user->hasHistory());
    user->writeHistory(path);
    EXPECT_FALSE(s3ObjectHistory::instance()->isChanged());

    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("maskHistory/size").toInt(), 3);
    EXPECT_EQ(file.value("maskHistory/last1").toString(), QString("3"));
    EXPECT_EQ(file.value("maskHistory/last2").toString(), QString("12"));
    EXPECT_EQ(file.value("maskHistory/last3").toString(), QString("7"));
    EXPECT_EQ(file.value("objectHistory/mask.3_size").toInt(), 2);
    EXPECT_EQ(file.value("objectHistory/mask.3_1").toString(), QString("301 B2"));
    EXPECT_EQ(file.value("objectHistory/mask.3_2").toString(), QString("300 A"));
    EXPECT_EQ(file.value("objectHistory/mask.12_1").toString(), QString("1201 Y"));
    EXPECT_EQ(file.value("objectHistory/mask.7_1").toString(), described);
    // Writing replaces the old lists: the third entry of screen 3 and the unlisted screen 99 must
    // not stay behind in the file.
    EXPECT_FALSE(file.contains("objectHistory/mask.3_3"));
    EXPECT_FALSE(file.contains("objectHistory/mask.99_1"));

    user->reset();
    user->readHistory(path);
    EXPECT_EQ(screens(), QStringList({"3", "12", "7"}));
    EXPECT_EQ(objects(12), QStringList({"1201 Y", "1200 X"}));
    EXPECT_EQ(objects(7), QStringList({described}));
}

TEST_F(s3ObjectHistoryTest, ScreenLimitFromTheOptions)
{
    struct Case
    {
        int maxObjectHistory;
        int screensAdded;
        int screensKept;
    };
    // A negative limit counts by its absolute value, so -10 keeps 10 screens, and 0 means the
    // upper bound of 1000.
    const Case cases[] = {{50, 51, 50}, {0, 1001, 1000}, {-10, 11, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxObjectHistory);
        s3User::instance()->reset();
        glob::userOptions()->maxObjectHistory = c.maxObjectHistory;
        // Setting the option does not by itself reach the history; this call passes the screen
        // limit on.
        glob::userOptions()->applyHistoryLimits();
        for (int s = 0; s < c.screensAdded; ++s)
            add(s, "1 A");
        const QStringList kept = screens();
        ASSERT_EQ(kept.size(), c.screensKept);
        EXPECT_EQ(kept.first(), QString::number(c.screensAdded - 1));
        // With 51 screens added and 50 kept, the last one is 51 - 50 = 1, so screen 0 is gone.
        EXPECT_EQ(kept.last(), QString::number(c.screensAdded - c.screensKept)); // the oldest went first
        EXPECT_EQ(objects(0), QStringList({"none"}));
    }
}

TEST_F(s3ObjectHistoryTest, ObjectLimitPerScreen)
{
    struct Case
    {
        int maxMask;
        int added;
        int kept;
    };
    // Unlike the screen limit, a negative value is not turned positive here: -3 keeps all 25
    // objects, just as 0 does.
    const Case cases[] = {{20, 21, 20}, {0, 25, 25}, {-3, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxMask);
        s3User::instance()->reset();
        glob::userOptions()->maxMaskObjectHistory = c.maxMask;
        for (int i = 1; i <= c.added; ++i)
            add(4, QString("%1 A").arg(i));
        const QStringList list = objects(4);
        ASSERT_EQ(list.size(), c.kept);
        EXPECT_EQ(list.first(), QString("%1 A").arg(c.added));
        // For 21 added and 20 kept this is "2 A", the second object added.
        EXPECT_EQ(list.last(), QString("%1 A").arg(c.added - c.kept + 1));
    }
    // A lowered limit cuts a stored list on reading, and the screens keep their order.
    s3User::instance()->reset();
    for (int i = 1; i <= 5; ++i)
        add(1, QString("%1 A").arg(i));
    add(2, "1 A");
    glob::userOptions()->maxMaskObjectHistory = 2;
    EXPECT_EQ(objects(1), QStringList({"5 A", "4 A"}));
    // Screen 1 was read just before, yet screen 2 stays in front: reading does not count as use.
    EXPECT_EQ(screens(), QStringList({"2", "1"}));
}

TEST_F(s3ObjectHistoryTest, RecordingRulesAndSaveInterval)
{
    s3ObjectHistory* h = s3ObjectHistory::instance();
    // A negative screen number and an empty descriptor are both ignored, and neither marks the
    // history as changed.
    add(-1, "1 A");
    h->addToObjectHistory(1, s3DbObjectDescriptor(), false);
    EXPECT_TRUE(screens().isEmpty());
    EXPECT_EQ(objects(-1), QStringList({"none"}));
    EXPECT_FALSE(h->isChanged());

    add(1, "1 A");
    add(1, "1 A");
    EXPECT_EQ(objects(1), QStringList({"1 A"}));
    // Adding the same object twice leaves one entry but counts as two changes, because the counter
    // follows additions and not list length.
    EXPECT_EQ(h->unsavedCount(), 2);

    struct Case
    {
        int interval;
        int additions;
        bool reached;
    };
    // An interval of 20 is reached with the 20th addition, not the 19th; 0 and negative values
    // switch the interval off.
    const Case cases[] = {{20, 19, false}, {20, 20, true}, {0, 30, false}, {-1, 30, false}, {1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        SCOPED_TRACE(c.additions);
        // Restarts the count of unsaved additions, so one case does not add to the next.
        h->setChanged(false);
        glob::userOptions()->saveIntervallObjectHistory = c.interval;
        for (int i = 0; i < c.additions; ++i)
            add(2, "2 B");
        EXPECT_EQ(h->saveIntervalReached(), c.reached);
    }
}

TEST_F(s3ObjectHistoryTest, SwitchedOffRecordsNothingButStillLoads)
{
    writeFixture("[version]\nformat=2\n\n[options.history]\nuseObjectHistory=false\n\n"
                 "[maskHistory]\nsize=1\nlast1=5\n\n[objectHistory]\nmask.5_size=1\nmask.5_1=500 A\n");
    s3User::instance()->readHistory(path);
    EXPECT_FALSE(glob::userOptions()->useObjectHistory);
    add(6, "600 B");
    // While the option is off, the history answers as if it were empty, although screen 5 was
    // loaded; switching the option on below makes the entry visible without another read.
    EXPECT_EQ(objects(5), QStringList({"none"}));
    EXPECT_FALSE(s3ObjectHistory::instance()->isChanged());
    glob::userOptions()->useObjectHistory = true;
    EXPECT_EQ(objects(5), QStringList({"500 A"}));
    EXPECT_EQ(objects(6), QStringList({"none"}));
}

TEST_F(s3ObjectHistoryTest, AnUnchangedHistoryLeavesTheFileAndAClearedOneEmptiesIt)
{
    const QByteArray fixture = "[version]\nformat=2\n\n[maskHistory]\nsize=1\nlast1=5\n\n"
                               "[objectHistory]\nmask.5_size=1\nmask.5_1=500 A\n";
    writeFixture(fixture);
    s3User* user = s3User::instance();
    // Nothing has been loaded here, so the history in memory is empty. Writing it out regardless
    // would wipe the entry in the file.
    user->writeHistory(path); // nothing changed
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("objectHistory/mask.5_1").toString(), QString("500 A"));

    // Cleared by the user: the next login must not bring the entries back.
    user->readHistory(path);
    ASSERT_EQ(objects(5), QStringList({"500 A"}));
    s3ObjectHistory::instance()->clear();
    // An unchanged history is not written, so the mark is what carries the cleared state into the
    // file.
    s3ObjectHistory::instance()->setChanged(true);
    user->writeHistory(path);
    EXPECT_FALSE(s3ObjectHistory::instance()->isChanged());
    {
        QSettings file(path, QSettings::IniFormat);
        EXPECT_FALSE(file.contains("maskHistory/last1"));
        EXPECT_FALSE(file.contains("objectHistory/mask.5_1"));
    }
    user->reset();
    user->startSaving();
    user->readHistory(path);
    EXPECT_TRUE(screens().isEmpty());
}

TEST_F(s3ObjectHistoryTest, CountsBeyondWhatAListKeepsAreADamagedFile)
{
    // A count no list ever reaches: a damaged file (2147483647 would have the loader read billions of keys).
    writeFixture("[version]\nformat=2\n\n[options.history]\nmaxMaskObjectHistory=0\n\n"
                 "[maskHistory]\nsize=2\nlast1=5\nlast2=6\n\n"
                 "[objectHistory]\nmask.5_size=1001\nmask.5_1=500 A\n"
                 "mask.6_size=2000\nmask.6_1=600 B\n");
    s3User::instance()->readHistory(path);
    EXPECT_EQ(objects(5), QStringList({"none"}));
    EXPECT_EQ(objects(6), QStringList({"none"}));

    s3User::instance()->reset();
    s3User::instance()->startSaving();
    writeFixture("[version]\nformat=2\n\n[maskHistory]\nsize=1001\nlast1=5\n\n"
                 "[objectHistory]\nmask.5_size=1\nmask.5_1=500 A\n");
    s3User::instance()->readHistory(path);
    // A bad screen count discards the whole history, even though the entry for screen 5 is well
    // formed.
    EXPECT_TRUE(screens().isEmpty());

    // No option makes a list longer than a file may hold.
    glob::userOptions()->maxObjectHistory = -2147483647 - 1;
    glob::userOptions()->applyHistoryLimits();
    for (int s = 0; s < 1001; ++s)
        add(s, "1 A");
    EXPECT_EQ(screens().size(), 1000);
    // Zero sets no limit of its own, so the fixed bound of 1000 applies and one of the 1001
    // objects is dropped.
    glob::userOptions()->maxMaskObjectHistory = 0;
    for (int i = 1; i <= 1001; ++i)
        add(7, QString("%1 A").arg(i));
    EXPECT_EQ(objects(7).size(), 1000);
}

TEST_F(s3ObjectHistoryTest, UserRecordTestFlags)
{
    writeFixture("[version]\nformat=2\n\n[maskHistory]\nsize=1\nlast1=5\n\n"
                 "[objectHistory]\nmask.5_size=1\nmask.5_1=500 A\n");
    s3User* user = s3User::instance();
    // With flag 154 set during loading, the history counts as changed straight away, so a later
    // write would save it without any addition.
    glob::testFlags()->insert(154);
    user->readHistory(path);
    glob::testFlags()->remove(154);
    EXPECT_TRUE(user->hasHistory());
    EXPECT_TRUE(s3ObjectHistory::instance()->isChanged());

    // 156: the file gets the options and the column orders only.
    add(5, "501 B");
    glob::testFlags()->insert(156);
    user->writeHistory(path);
    glob::testFlags()->remove(156);
    {
        QSettings file(path, QSettings::IniFormat);
        EXPECT_TRUE(file.contains("options.history/maxObjectHistory"));
        // The sections that were in the file before are gone as well; they are not merely left
        // without new entries.
        EXPECT_FALSE(file.contains("maskHistory/size"));
        EXPECT_FALSE(file.contains("objectHistory/mask.5_1"));
        EXPECT_EQ(file.value("version/format").toInt(), 2);
    }
    // The write counts as done although the history was left out, so nothing remains marked for
    // saving.
    EXPECT_FALSE(user->hasHistory());

    // 157: nothing but the file's own version and format.
    add(5, "502 C");
    // Marks the options as changed too, to show that flag 157 keeps even those out of the file.
    glob::userOptions()->setChanged(true);
    glob::testFlags()->insert(157);
    user->writeHistory(path);
    glob::testFlags()->remove(157);
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.allKeys(), QStringList({"version/format"}));
}

TEST(s3AutoValueTest, AutomaticValueAndNeither)
{
    struct Case
    {
        bool isAuto;
        int given;
        int value;
        bool hasValue;
        bool isUnset;
    };
    // The value -1 stands for no value. An automatic one reports -1 whatever number was given but
    // is not unset, while 0 is an ordinary value.
    const Case cases[] = {
        {true, 5, -1, false, false}, {false, 5, 5, true, false}, {false, -1, -1, false, true}, {false, 0, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const s3AutoValue v(c.isAuto, c.given);
        EXPECT_EQ(v.isAuto(), c.isAuto);
        EXPECT_EQ(v.value(), c.value);
        EXPECT_EQ(v.hasValue(), c.hasValue);
        EXPECT_EQ(v.isUnset(), c.isUnset);
    }
}
