#include <core/s3exception.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"
#include "../../libraries/core/src/s3settings/s3settingsprivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <core/s3messagedictionary.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(temp.isValid());
        savedTempDir = glob_file_tempDir;
        glob_file_tempDir = temp.path();
    }
    void TearDown() override { glob_file_tempDir = savedTempDir; }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    void write(const QString& file, const QByteArray& bytes) const
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QTemporaryDir temp;
    s3String savedTempDir;
};
} // namespace

TEST_F(SettingsTest, WrittenValuesReadBackIdenticallyThroughQSettings)
{
    const QString file = path("round.ini");
    const QStringList list = {"a", "b, c", "d=e"};
    const s3String texts[] = {"a, b", "say \"hi\"", "C:\\data\\x", "x;y=z", " padded ", "äöü €", "",
                              "\"quoted\"", "line1\nline2", "#not a comment", "[not a section]"};
    {
        s3Settings s(file, 0, "General");
        int i = 0;
        for (const s3String& t : texts)
            EXPECT_TRUE(s.writeString(QStringLiteral("t%1").arg(i++), t));
        s.writeVariant("list", list);
        s.beginGroup("colors");
        const int rgb[3] = {10, 20, 30};
        EXPECT_EQ(s.writeRgb("rgb", rgb, 3), 3);
        EXPECT_TRUE(s.writeColor("c", QColor(1, 2, 3)));
        s.writeBool("b", true);
    }
    QSettings q(file, QSettings::IniFormat);
    q.setIniCodec("UTF-8");
    int i = 0;
    for (const s3String& t : texts)
        EXPECT_EQ(q.value(QStringLiteral("t%1").arg(i++)).toString(), QString(t)) << i;
    EXPECT_EQ(q.value("list").toStringList(), list);
    EXPECT_EQ(q.value("colors/rgb").toStringList(), QStringList({"10", "20", "30"}));
    EXPECT_EQ(q.value("version/format").toInt(), 2);

    s3Settings s(file, 0, "");
    i = 0;
    for (const s3String& t : texts)
        EXPECT_EQ(s.read(QStringLiteral("t%1").arg(i++), "def"), t);
    EXPECT_EQ(s.read("list", ""), QStringLiteral("a, b, c, d=e"));
    s.beginGroup("colors");
    EXPECT_EQ(s.readColor("c", QColor()), QColor(1, 2, 3));
    EXPECT_TRUE(s.readBool("b", false));
}

TEST_F(SettingsTest, TypedReadersNeverFail)
{
    const QString file = path("typed.ini");
    write(file, "[version]\nformat=2\n[g]\nhex=0x10\noct=010\nword=abc\nt1=\" TRUE \"\nt2=2\nt3=yes\n"
                "rgb1=10, 20 ,30\nrgb2=\"10,x,30\"\nraw=a,b\n"
                "k1=k2\nk2=k3\nk3=\"1,2,3\"\nj0=j1\nj1=j2\nj2=j3\nj3=\"1,2,3\"\nnamed=blue\n"
                "grad=\"255,0,0,0,0,0,255,100,1\"\ngrad2=\"1,2,3\"\ngradref=grad2\n");
    s3Settings s(file, 0, "g");
    ASSERT_TRUE(s.isLoaded());
    EXPECT_EQ(s.readInt("hex", 5), 16);
    EXPECT_EQ(s.readInt("oct", 5), 8);
    EXPECT_EQ(s.readInt("word", 5), 0);
    EXPECT_EQ(s.readInt("missing", 5), 5);
    EXPECT_TRUE(s.readBool("t1", false));
    EXPECT_TRUE(s.readBool("t2", false));
    EXPECT_FALSE(s.readBool("t3", true));
    EXPECT_TRUE(s.readBool("missing", true));
    int v[3] = {7, 7, 7};
    EXPECT_EQ(s.readRgb("rgb1", v, 3), 3);
    EXPECT_EQ(v[0] * 10000 + v[1] * 100 + v[2], 102030);
    int w[3] = {7, 7, 7};
    EXPECT_EQ(s.readRgb("rgb2", w, 3), 3);
    EXPECT_EQ(w[1], 7);
    EXPECT_EQ(s.read("raw", ""), QStringLiteral("a, b"));
    EXPECT_EQ(s.readColor("k1", Qt::white), QColor(1, 2, 3));
    EXPECT_EQ(s.readColor("j0", Qt::white), QColor(Qt::white));
    EXPECT_EQ(s.readColor("named", Qt::white), QColor(Qt::blue));
    const s3ColorGradient g = s.readColorGradient("grad", s3ColorGradient());
    ASSERT_EQ(g.colors().size(), 2);
    EXPECT_EQ(g.colors().at(1), QColor(0, 0, 255));
    EXPECT_EQ(g.positions(), QVector<int>({0, 100}));
    EXPECT_TRUE(g.isHorizontal());
    const s3ColorGradient g2 = s.readColorGradient("gradref", s3ColorGradient());
    ASSERT_EQ(g2.colors().size(), 1);
    EXPECT_EQ(g2.colors().first(), QColor(1, 2, 3));
    EXPECT_FALSE(g2.isHorizontal());
}

TEST_F(SettingsTest, GroupsKeysAndRemoval)
{
    const QString file = path("groups.ini");
    write(file, "top=1\n[version]\nformat=2\n[empty]\n[sec]\na=1\nb=2\n");
    s3Settings s(file, 0, "general");
    EXPECT_EQ(s.group(), QStringLiteral("General"));
    EXPECT_EQ(s.childKeys(), QStringList({"top"}));
    EXPECT_EQ(s.childGroups().last(), QStringLiteral("General"));
    s.beginGroup("empty");
    s.remove("x");
    s.clearGroup();
    EXPECT_FALSE(s.isChanged());
    EXPECT_FALSE(s.contains("a"));
    s.beginGroup("sec");
    EXPECT_TRUE(s.contains("a"));
    s.remove("a");
    EXPECT_TRUE(s.isChanged());
    EXPECT_EQ(s.childKeys(), QStringList({"b"}));
    s.clearGroup();
    s.beginGroup("");
    EXPECT_TRUE(s.contains("top"));
    s.clearGroup();
    EXPECT_FALSE(s.hasGroupKeys());
    EXPECT_TRUE(s.childGroups().contains("version"));
}

TEST_F(SettingsTest, MissingFileGetsTheVersionMarkerWhenWritable)
{
    const QString file = path("local.ini");
    write(file, "");
    {
        s3Settings s(file, 0, "");
    }
    EXPECT_TRUE(contents(file).contains("[version]\nformat=2"));

    const QString missing = path("new.ini");
    {
        s3Settings s(missing, 0, "");
        EXPECT_FALSE(s.isLoaded());
        EXPECT_TRUE(s.writeString("k", "v"));
    }
    EXPECT_TRUE(contents(missing).contains("format=2"));
    EXPECT_TRUE(contents(missing).contains("k=v"));

    s3Settings ro(path("absent.ini"), s3Settings::readOnlyOrig, "");
    EXPECT_FALSE(ro.isLoaded());
    EXPECT_EQ(QString(ro.errorString()), s3GetMessageText(7040) + QLatin1Char('\n') + s3GetMessageText(9061));
    EXPECT_FALSE(ro.writeString("k", "v"));
    EXPECT_FALSE(QFileInfo::exists(path("absent.ini")));
}

TEST_F(SettingsTest, OldFormatIsConvertedOnceBeforeValuesAreRead)
{
    const QString file = path("old.ini");
    write(file, "[paths]\npath=C:\\data\n list = a,b \nplain=1\n;comment=x,y\n=x\nq=\"x\\y\"\n");
    {
        s3Settings s(file, 0, "paths");
        ASSERT_TRUE(s.isLoaded()) << s.errorString().toStdString();
        EXPECT_EQ(s.read("path", ""), QStringLiteral("C:\\data"));
        EXPECT_EQ(s.read("list", ""), QStringLiteral("a,b"));
        EXPECT_EQ(s.read("q", ""), QStringLiteral("x\\y"));
    }
    const QByteArray converted = contents(file);
    EXPECT_TRUE(converted.contains("path=C:\\\\data")) << converted.constData();
    EXPECT_TRUE(converted.contains("list=\"a,b\""));
    EXPECT_TRUE(converted.contains("format=2"));
    // Converted files are not converted again.
    {
        s3Settings s(file, 0, "paths");
        EXPECT_EQ(s.read("path", ""), QStringLiteral("C:\\data"));
    }
    EXPECT_EQ(contents(file), converted);
}

TEST_F(SettingsTest, ConversionLinesByTable)
{
    struct Case
    {
        const char* in;
        const char* out;
        bool ok;
    } cases[] = {
        {"path=C:\\data", "path=C:\\\\data", false},
        {"list=a,b", "list=\"a,b\"", false},
        {"a=1", "a=1", true},
        {"q=\"x\"", "q=\"x\"", true},
        {"q=\"a\\b\"", "q=\"a\\\\b\"", false},
        {";comment=x,y", ";comment=x,y", true},
        {"[section]", "[section]", true},
        {"=x", "=x", true},
        {"  key  =  v;w  ", "key=\"v;w\"", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        const QString file = path("line.ini");
        write(file, QByteArray(c.in) + "\n");
        bool ok = false;
        s3String error;
        const bool rewritten = s3SettingsPrivate::updateFormat(file, false, false, &ok, &error);
        EXPECT_EQ(rewritten, !c.ok) << c.in;
        EXPECT_TRUE(ok) << c.in;
        EXPECT_EQ(contents(file), QByteArray(c.out) + "\n") << c.in;
    }
}

TEST_F(SettingsTest, CheckFormatWithUnescapingAcceptsWhatQSettingsWrote)
{
    const QString good = path("good.ini");
    {
        QSettings q(good, QSettings::IniFormat);
        q.setValue("text", "a,b \"c\" \\d");
    }
    s3String error;
    EXPECT_TRUE(s3Settings::checkFormat(good, &error));
    const QString raw = path("raw.ini");
    write(raw, "v=a,b\n");
    EXPECT_FALSE(s3Settings::checkFormat(raw, &error));
    EXPECT_EQ(contents(raw), QByteArray("v=a,b\n"));
    const QString list = path("list.ini");
    {
        QSettings q(list, QSettings::IniFormat);
        q.setValue("l", QStringList({"x", "y"}));
    }
    EXPECT_FALSE(s3Settings::checkFormat(list, &error));
}

TEST_F(SettingsTest, FailedConversionLeavesTheOldFileIntact)
{
    const QString file = path("old.ini");
    const QByteArray old = "list=a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t\n";
    write(file, old);
    // Files may grow to 16 bytes only, so the converted text cannot be written.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = true;
    s3String error;
    const bool rewritten = s3SettingsPrivate::updateFormat(file, false, false, &ok, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(rewritten);
    EXPECT_FALSE(ok);
    EXPECT_EQ(QString(error), QStringLiteral("Unknown error\n\n") + QString(file));
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"old.ini"}));
}

TEST_F(SettingsTest, ReadOnlyOriginalsWorkOnOneSharedCopy)
{
    const QString file = path("vozugui.ini");
    write(file, "[version]\nformat=2\n[s]\nk=orig\n");
    {
        s3Settings s(file, s3Settings::copyToTempDir | s3Settings::readOnlyOrig, "s");
        ASSERT_TRUE(s.isLoaded());
        EXPECT_TRUE(s.hasWorkingCopy());
        EXPECT_EQ(s.fileName(), QDir(temp.path()).filePath("_vozugui.ini"));
        s.writeString("k", "changed");
    }
    EXPECT_TRUE(contents(file).contains("k=orig"));
    {
        s3Settings again(file, s3Settings::copyToTempDir | s3Settings::readOnlyOrig, "s");
        EXPECT_EQ(again.read("k", ""), QStringLiteral("changed"));
    }
    {
        s3Settings fresh(file, s3Settings::CopyToTempDirForce | s3Settings::readOnlyOrig, "s");
        EXPECT_EQ(fresh.read("k", ""), QStringLiteral("orig"));
    }
    // A writable original gets the copy back when the object closes.
    const QString local = path("local2.ini");
    write(local, "[version]\nformat=2\n");
    {
        s3Settings s(local, s3Settings::copyToTempDir, "");
        s.writeString("x", "1");
    }
    EXPECT_TRUE(contents(local).contains("x=1"));
}

TEST_F(SettingsTest, ScopeFourFallsBackToTheConfigurationFile)
{
    write(path("winvyx.ini"), "[version]\nformat=2\n[sec]\nboth=main\n");
    write(path("vozugui.cfg"), "[version]\nformat=2\n[sec]\nboth=cfg\nonly=cfg\n");
    s3Settings::setGuiDir(dir.path());
    s3Settings::resetMainFileName();
    {
        s3Settings s(4, "sec");
        EXPECT_EQ(s.read("both", ""), QStringLiteral("main"));
        EXPECT_EQ(s.read("only", ""), QStringLiteral("cfg"));
        EXPECT_EQ(s.read("none", "d"), QStringLiteral("d"));
        EXPECT_EQ(s.scope(), 4);
    }
    s3Settings::setGuiDir(s3String());
    EXPECT_THROW({ s3Settings bad(9, ""); }, s3Exception);
}

TEST_F(SettingsTest, LocalSettingsFolderFromKeywordOrPath)
{
    const QString own = path("mine");
    bool fatal = true;
    s3String error;
    EXPECT_TRUE(s3Settings::initLocalSettingsDir(own, &fatal, &error)) << error.toStdString();
    EXPECT_FALSE(fatal);
    EXPECT_EQ(s3Settings::localSettingsDir(), own);
    EXPECT_TRUE(QFileInfo(own + "/vozuguilocaln.ini").isFile());

    qputenv("XDG_DATA_HOME", path("xdgdata").toLocal8Bit());
    EXPECT_TRUE(s3Settings::initLocalSettingsDir("", &fatal, &error)) << error.toStdString();
    EXPECT_TRUE(s3Settings::localSettingsDir().startsWith(path("xdgdata")));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(s3Settings::replaceOldFileName("see winvyx.ini"), "see " + s3Settings::mainFileName());
}

TEST_F(SettingsTest, OperatingSystemVariantsArePreferred)
{
    const QString file = path("os.ini");
    write(file, "[version]\nformat=2\n[f]\nfont=Arial\nfont.Windows10=Segoe\nsize=8\nsize.Windows10=0x0a\n"
                "c=1,2,3\nc.Windows10=blue\nonly=x\n");
    s3Settings s(file, 0, "f");
    EXPECT_EQ(s.readString("font", ""), QStringLiteral("Segoe"));
    EXPECT_EQ(s.readIntOs("size", 0), 10);
    EXPECT_EQ(s.readColorOs("c", QColor()), QColor(Qt::blue));
    EXPECT_EQ(s.readString("only", ""), QStringLiteral("x"));
    EXPECT_EQ(s.readString("missing", "d"), QStringLiteral("d"));
}

TEST_F(SettingsTest, WorkingCopyNeedsTheTemporaryFolder)
{
    const QString file = path("cfg.ini");
    write(file, "[version]\nformat=2\nk=v\n");
    glob_file_tempDir.clear();
    s3Settings s(file, s3Settings::copyToTempDir | s3Settings::readOnlyOrig, "");
    EXPECT_FALSE(s.isLoaded());
    EXPECT_EQ(s.read("k", "def"), QStringLiteral("def"));
    EXPECT_TRUE(s.contentsDescription().endsWith(":\n" + QFileInfo(file).absoluteFilePath()));
}
