// The demo as a clerk meets it, walked against the stand-in server in German
// and English: every command its command pages, the user's page and the start
// page offer opens a screen whose layout the client finds, every other link of
// the start page names a page the server has, a command the server does not
// know is refused with a text in the session's language, and help opens the
// help page of that language.
#include "buildpaths.h"
#include "erptestclient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kDemoFolder = sourcePath("data/demo");

// The demo folder as the server runs it (links kept as links); the server's
// users and settings stay as the process set them up.
bool copyDemo(const QString& to)
{
    QDirIterator it(kDemoFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo from(it.next());
        const QString target = QDir(to).filePath(QDir(kDemoFolder).relativeFilePath(from.filePath()));
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (from.isSymLink()) {
            if (!QFile::link(from.symLinkTarget().section(QLatin1Char('/'), -1), target))
                return false;
        } else if (from.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(from.filePath(), target)) {
            return false;
        }
    }
    return true;
}

QString demoText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    // Command pages are UTF-16LE with a byte-order mark, web pages UTF-8.
    if (bytes.startsWith("\xff\xfe"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return QString::fromUtf8(bytes);
}

struct DemoOffer
{
    QString where;
    QString command;
};

// What a session of the language offers: the commands of its pages and its
// start page's command links.
QVector<DemoOffer> demoOffers(const QString& languageDir)
{
    QVector<DemoOffer> out;
    for (const QString& page : {QStringLiteral("w32lay/%1standard.acm"), QStringLiteral("w32lay/%1processes.acm"),
                                QStringLiteral("userpages/%1user.ucm")}) {
        const QString file = page.arg(languageDir);
        const QString text = demoText(QDir(kDemoFolder).filePath(file));
        EXPECT_FALSE(text.isEmpty()) << qPrintable(file);
        auto it = QRegularExpression(QStringLiteral("DATA \"([^\"]*)\"")).globalMatch(text);
        while (it.hasNext())
            out.append(DemoOffer{file, it.next().captured(1)});
    }
    const QString start = QStringLiteral("web/%1start.html").arg(languageDir);
    auto links = QRegularExpression(QStringLiteral("href=\"vyx:cmd=([^\"&]*)\"")).globalMatch(demoText(QDir(kDemoFolder).filePath(start)));
    while (links.hasNext())
        out.append(DemoOffer{start, QUrl::fromPercentEncoding(links.next().captured(1).toUtf8())});
    return out;
}

class DemoWalk : public ::testing::TestWithParam<const char*>
{
protected:
    QString language() const { return QString::fromLatin1(GetParam()); }
    QString languageDir() const { return language() == QLatin1String("D") ? QString() : language() + QLatin1Char('/'); }

    void SetUp() override
    {
        ASSERT_TRUE(copyDemo(m_server.folder.path()));
        ASSERT_NE(m_server.start(), 0);
        ASSERT_TRUE(m_client.connect(m_server.port));
        ASSERT_EQ(m_client.setUp("clerk", "Secret-1"), QString());
        ASSERT_FALSE(m_client.communicationInit().isEmpty());
        s3Request_anwendungInit_v4 login;
        login.userName = "clerk";
        login.passwdnr = "Secret-1";
        login.start = true;
        login.sprachePC = s3String(language());
        ASSERT_TRUE(m_client.call<s3Service_anwendungInit_v4>(login, &m_login));
        ASSERT_TRUE(m_login.angemeldet);
    }

    // The served file of an address of the server's web pages; empty for another address.
    QString servedFile(const QString& address) const
    {
        const QUrl url(address);
        if (url.host() != QLatin1String("127.0.0.1") || url.path().isEmpty())
            return QString();
        return QDir(m_server.folder.filePath(QStringLiteral("web"))).filePath(url.path().mid(1));
    }

    ErpServerProcess m_server;
    ErpTestClient m_client;
    s3Answer_anwendungInit_v4 m_login;
};

INSTANTIATE_TEST_SUITE_P(Languages, DemoWalk, ::testing::Values("D", "E", "A"));

TEST_P(DemoWalk, EveryCommandOnOfferOpensAScreenWhoseLayoutTheClientFinds)
{
    const QVector<DemoOffer> all = demoOffers(language() == QLatin1String("D") ? QString() : QStringLiteral("E/"));
    ASSERT_GE(all.size(), 10);
    for (const DemoOffer& offer : all) {
        SCOPED_TRACE(qPrintable(offer.where + QLatin1String(": ") + offer.command));
        s3Request_komInterpret command;
        command.kommando = s3String(QLatin1Char('*') + offer.command);
        ASSERT_TRUE(m_client.send<s3Service_komInterpret>(command));
        s3Request_showScreen screen;
        ASSERT_TRUE(m_client.receiveRequest<s3Service_showScreen>(&screen)) << "the command opens its screen";
        const QString file = screen.id.screenFileName();
        const bool found = QFileInfo(m_server.folder.filePath("client/masken/" + languageDir() + file)).isFile() || QFileInfo(m_server.folder.filePath("client/w32lay/" + languageDir() + file)).isFile();
        EXPECT_TRUE(found) << qPrintable(file);
        s3Answer_showScreen shown;
        shown.ok = true;
        ASSERT_TRUE(m_client.answer<s3Service_showScreen>(shown));
        s3Answer_komInterpret done;
        ASSERT_TRUE(m_client.receiveAnswer<s3Service_komInterpret>(&done));
        EXPECT_TRUE(done.ok) << qPrintable(QString(done.errStr));
    }
}

TEST_P(DemoWalk, StartPageHelpAndAnUnknownCommandSpeakTheSessionsLanguage)
{
    // The start page of the login answer, and every page it links, are served.
    const QString start = servedFile(m_login.startPageURL);
    EXPECT_TRUE(start.endsWith(languageDir() + QLatin1String("start.html"))) << qPrintable(QString(m_login.startPageURL));
    const QString text = demoText(start);
    ASSERT_FALSE(text.isEmpty()) << qPrintable(start);
    EXPECT_TRUE(text.contains(language() == QLatin1String("D") ? QLatin1String("lang=\"de\"") : QLatin1String("lang=\"en\"")));
    auto links = QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).globalMatch(text);
    while (links.hasNext()) {
        const QString link = links.next().captured(1).section(QLatin1Char('?'), 0, 0);
        if (link.startsWith(QLatin1String("vyx:")) || link.contains(QLatin1String("generated/")))
            continue;
        EXPECT_TRUE(QFileInfo(QFileInfo(start).dir().filePath(link)).isFile()) << qPrintable(link);
    }

    // Help opens the help page of the language in a window of its own.
    s3Request_showContextHelp help;
    help.type = "HELP_CONTEXT_UNDEF";
    ASSERT_TRUE(m_client.send<s3Service_showContextHelp>(help));
    s3Request_callBrowser page;
    ASSERT_TRUE(m_client.receiveRequest<s3Service_callBrowser>(&page));
    EXPECT_TRUE(page.newWindow);
    const QString helpFile = servedFile(page.URL);
    EXPECT_TRUE(helpFile.endsWith(languageDir() + QLatin1String("help.html"))) << qPrintable(QString(page.URL));
    EXPECT_TRUE(QFileInfo(helpFile).isFile()) << qPrintable(helpFile);
    ASSERT_TRUE(m_client.answer<s3Service_callBrowser>(s3Answer_callBrowser{}));
    s3Answer_showContextHelp helped;
    ASSERT_TRUE(m_client.receiveAnswer<s3Service_showContextHelp>(&helped))
        << m_server.process.readAllStandardError().constData();

    // A command the server does not know is refused, in words.
    s3Request_komInterpret unknown;
    unknown.kommando = "*LIEFERANT";
    s3Answer_komInterpret refused;
    ASSERT_TRUE(m_client.call<s3Service_komInterpret>(unknown, &refused));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(QString(refused.errStr).contains(QLatin1String("\"LIEFERANT\""))) << qPrintable(QString(refused.errStr));
    EXPECT_TRUE(QString(refused.errStr).contains(language() == QLatin1String("D") ? QLatin1String("kennt") : QLatin1String("does not know")))
        << qPrintable(QString(refused.errStr));
}

} // namespace
