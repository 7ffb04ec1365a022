/*
 * Decides whether a link followed from a page may run its command, and with which s3CommandOrigin.
 * The link is described by an s3LinkSource, the allowed pages come from the session and the
 * settings, and s3LinkCommandOrigin holds one against the other. Web pages are compared by scheme,
 * host and port alone, local files by their place below the client's directory. Apart from links
 * the client loaded itself, what matches neither is refused.
 */
#include "commands/s3pageorigin.h"

#include <core/s3session.h>
#include <core/s3settings.h>

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

namespace {

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// Scheme, host and port as a browser tells origins apart.
struct WebOrigin
{
    QString scheme;
    QString host;
    int port = -1;
    bool operator==(const WebOrigin& other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// False for an address that is no http or https page of a host.
bool webOrigin(const QUrl& url, WebOrigin& origin)
{
    origin.scheme = url.scheme().toLower();
    if (!url.isValid() || defaultPort(origin.scheme) < 0)
        return false;
    // The ASCII form: the same name written in Unicode or as punycode is one host.
    origin.host = url.host(QUrl::EncodeUnicode).toLower();
    // With the default filled in, an https address without a port equals the same one with port
    // 443.
    origin.port = url.port(defaultPort(origin.scheme));
    return !origin.host.isEmpty();
}

bool loopbackHost(const QString& host)
{
    QHostAddress address;
    // Only the literal name and literal loopback addresses count; another name that would resolve
    // to one does not.
    return host == QLatin1String("localhost") || (address.setAddress(host) && address.isLoopback());
}

bool anyOf(const QStringList& addresses, const WebOrigin& page)
{
    for (const QString& address : addresses) {
        WebOrigin named;
        if (webOrigin(QUrl(address, QUrl::TolerantMode), named) && named == page)
            return true;
    }
    return false;
}

bool insideClientDir(const QUrl& page, const s3String& clientDir)
{
    if (!page.isLocalFile() || clientDir.isEmpty())
        return false;
    // Canonical paths resolve symbolic links and "..", and are empty for what does not exist. The
    // added slash keeps /opt/client2/a.html out of /opt/client.
    const QString dir = QFileInfo(clientDir).canonicalFilePath();
    const QString file = QFileInfo(page.toLocalFile()).canonicalFilePath();
    return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

} // namespace

s3String s3OriginText(const QUrl& url)
{
    WebOrigin origin;
    if (!webOrigin(url, origin))
        return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    // An IPv6 host comes without brackets; they are needed to tell its colons from the one before
    // the port, as in [::1]:8080.
    const QString host = origin.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + origin.host + QLatin1Char(']') : origin.host;
    return QStringLiteral("%1://%2:%3").arg(origin.scheme, host).arg(origin.port);
}

const QStringList& s3ClientLinkSchemes()
{
    static const QStringList schemes{QStringLiteral("vyx"), QStringLiteral("vyxhelp"), QStringLiteral("vozuurl")};
    return schemes;
}

s3LinkSource s3StartedLinkSource(const QUrl& initiator, const QUrl& shownPage, bool mainFrame)
{
    s3LinkSource source;
    source.mainFrame = mainFrame;
    // A local file is judged by its path below the client's directory, so the shown page is taken
    // in place of the initiator.
    if (initiator.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        source.page = shownPage;
        return source;
    }
    // An opaque origin is written as "null". The page then stays empty, which matches no rule in
    // s3LinkCommandOrigin.
    if (initiator.toString() != QLatin1String("null"))
        source.page = initiator;
    source.pageStarted = true;
    return source;
}

s3String s3LinkSourceText(const s3LinkSource& source)
{
    if (source.redirected)
        return s3Literal("(a server's redirect)");
    if (!source.mainFrame)
        return s3Literal("(a sub-frame)");
    if (source.pageStarted && source.page.isEmpty())
        return s3Literal("(an opaque origin)");
    return s3OriginText(source.page);
}

s3PageOriginRules s3SessionPageOriginRules()
{
    s3PageOriginRules rules;
    const s3Session* session = glob::session();
    for (const s3String& page : {session->startPageUrl(), session->businessAppServerUrl(), session->htmlEditorUrl()})
        if (!page.isEmpty())
            rules.serverPages << page;
    rules.clientDir = session->clientDir();
    s3Settings settings(2, s3Literal("WWW"));
    // Empty parts drop out: "a, ,b" gives two entries.
    for (const QString& origin : settings.read(s3Literal("commandOrigins"), s3String()).split(QLatin1Char(','))) {
        const QString trimmed = origin.trimmed();
        if (!trimmed.isEmpty())
            rules.namedOrigins << trimmed;
    }
    return rules;
}

bool s3LinkCommandOrigin(const s3PageOriginRules& rules, const s3LinkSource& source, s3CommandOrigin& origin)
{
    // Not the page's own navigation, not even of an address the client loaded.
    if (source.redirected)
        return false;
    if (source.clientLoad) {
        origin = s3CommandOrigin::Server;
        return true;
    }
    if (!source.mainFrame)
        return false;
    WebOrigin page;
    if (webOrigin(source.page, page)) {
        // The own servers are tested first, so a page that is also a named origin keeps the higher
        // rank.
        if (anyOf(rules.serverPages, page)) {
            // A plain-http page may have been changed on its way, and a page
            // may frame another origin's: neither starts a program.
            const bool secure = page.scheme == QLatin1String("https") || loopbackHost(page.host);
            // An https page that started the link itself gets SameUserCaller and may start
            // programs with "%"; so does plain http from localhost. The same server over http from
            // another host, or a link not marked as started by the page, gets OtherCaller.
            origin = secure && source.pageStarted ? s3CommandOrigin::SameUserCaller : s3CommandOrigin::OtherCaller;
            return true;
        }
        if (anyOf(rules.namedOrigins, page)) {
            origin = s3CommandOrigin::OtherCaller;
            return true;
        }
        return false;
    }
    if (insideClientDir(source.page, rules.clientDir)) {
        origin = s3CommandOrigin::OtherCaller;
        return true;
    }
    return false;
}
