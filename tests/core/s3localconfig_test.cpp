/*
 * Checks how screen positions and screen settings map to sections of one INI file, with section
 * names built from the settings directory held by the s3User singleton. Both tests reset that
 * singleton at the start and at the end, since its directory picks the section and would carry
 * over into later tests. The first test reads values back through the config object and then
 * through QSettings; the second compares the raw file bytes after each write.
 */
#include <core/s3localconfig.h>
#include <core/s3user.h>

#include "../support/testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(s3LocalConfigTest, PositionsAndSettingsLiveInTheServersSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("local.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The quotes make "10, 20" a single string; without them QSettings would read a string list.
    // The fixture thus covers the text form of a position, while writeScreenPosition below stores
    // the list form.
    f.write("[version]\nformat=2\n\n[prod.pos]\nshort=\"10, 20\"\nsingle=10\n");
    f.close();
    s3User::instance()->reset();
    {
        s3LocalConfig config(path);
        QVector<int> pos;
        EXPECT_FALSE(config.readScreenPosition("short", pos)); // before login
        EXPECT_FALSE(config.writeScreenSetting("kunde.lay.x", "k", "v"));
        s3User::instance()->setSettingsDir("prod");
        EXPECT_TRUE(config.readScreenPosition("short", pos));
        // Two stored numbers fill the first two of seven places. An empty vector is padded with
        // zeros; one that already holds seven values keeps its last five.
        EXPECT_EQ(pos, QVector<int>({10, 20, 0, 0, 0, 0, 0}));
        QVector<int> kept{1, 2, 3, 4, 5, 6, 7};
        EXPECT_TRUE(config.readScreenPosition("short", kept));
        EXPECT_EQ(kept, QVector<int>({10, 20, 3, 4, 5, 6, 7}));
        EXPECT_FALSE(config.readScreenPosition("single", pos));
        EXPECT_TRUE(config.writeScreenPosition("kunde.lay", {10, 20, 800, 600, 0, 800, 600}));
        EXPECT_TRUE(config.writeScreenSetting("kunde.lay.x", "split", "120"));
        s3String value;
        EXPECT_TRUE(config.readScreenSetting("kunde.lay.x", "split", value));
        EXPECT_EQ(value, QString("120"));
        // Writing an empty value removes the key, so the next read reports failure instead of an
        // empty text.
        EXPECT_TRUE(config.writeScreenSetting("kunde.lay.x", "split", ""));
        EXPECT_FALSE(config.readScreenSetting("kunde.lay.x", "split", value));
        EXPECT_TRUE(config.writeScreenSetting("kunde.lay.x", "other", "1"));
        EXPECT_EQ(s3LocalConfig::positionText({10, 20}), QString("{10,20}"));
    }
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("prod.pos/kunde.lay").toStringList().join(","), QString("10,20,800,600,0,800,600"));
    EXPECT_EQ(file.value("prod.kunde.lay.x/other").toString(), QString("1"));
    s3User::instance()->reset();
}

TEST(s3LocalConfigTest, EveryWriteReachesTheFileAtOnce)
{
    // The local configuration lives to the end of the process: a crash or kill
    // before that must not lose where a closed window stood. The file's bytes are
    // read, since QSettings objects of one process share what is not yet written.
    QTemporaryDir dir;
    const QString path = dir.filePath("local.ini");
    auto onDisk = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    s3User::instance()->reset();
    s3User::instance()->setSettingsDir("prod");
    // Deleted only after the last check, so the bytes found on disk cannot come from a flush in
    // the destructor.
    auto* config = new s3LocalConfig(path);
    EXPECT_TRUE(config->writeScreenPosition("kunde.lay", {10, 20, 800, 600, 0, 800, 600}));
    EXPECT_TRUE(onDisk().contains("[prod.pos]\nkunde.lay=10, 20, 800, 600, 0, 800, 600\n")) << onDisk().constData();
    EXPECT_TRUE(config->writeScreenSetting("kunde.lay.x", "split", "120"));
    EXPECT_TRUE(onDisk().contains("[prod.kunde.lay.x]\nsplit=120\n")) << onDisk().constData();
    EXPECT_TRUE(config->writeScreenSetting("kunde.lay.x", "split", ""));
    EXPECT_FALSE(onDisk().contains("split=")) << onDisk().constData();
    delete config;
    s3User::instance()->reset();
}
