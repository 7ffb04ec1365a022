/*
 * Keeps what the client knows about its server connection and logon, and empties it again in
 * clear(). The setters for the host name and the client directory also pass the change on to the
 * error reporting, but only when they act on the one global session. The access token is stored
 * together with its expiry under a mutex, because another thread may read it. Whether it has
 * expired is worked out from the clock at each query, so no timer is involved.
 */
#include <core/s3crashreporter.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3version.h>

#include <QDateTime>

// Sends the version text through s3Version and back: only text that comes out unchanged passes.
// The new text is stored before the check because version() reads it from m_serverBuildInfo, and
// it stays stored when the result is false.
bool s3Session::setServerBuildInfo(const s3String& buildInfo)
{
    m_serverBuildInfo = buildInfo;
    const s3String serverVersion = version();
    if (s3Version::fromVozuERPVersion(serverVersion).toVozuERPVersion() == serverVersion)
        return true;
    // The text comes from the server: a version we cannot read is reported in
    // the trace, never through the fatal path.
    s3TestausProxy::instance()->write(
        s3Literal("s3Session::setServerBuildInfo() Fehlernummer -1111: Bedingung nicht erfuellt: "
                  "s3Version::fromVozuERPVersion(version).toVozuERPVersion() == version "
                  "serverBuildInfo = %1, serverVersion = %2")
            .arg(buildInfo, serverVersion));
    return false;
}

namespace {

// The global session's server and client directory decide where an error
// report goes; the fatal path keeps its own copy of them.
void noteReportPlace(const s3Session* session)
{
    if (session == glob::session())
        s3NoteErrorReportPlace();
}

} // namespace

void s3Session::setServerHostName(const s3String& name)
{
    m_serverHostName = name;
    noteReportPlace(this);
}

void s3Session::setClientDir(const s3String& dir)
{
    m_clientDir = dir;
    noteReportPlace(this);
}

void s3Session::setClientWinDir(const s3String& dir)
{
    m_clientWinDir = dir.toSlashes();
}

s3String s3Session::accessToken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accessToken;
}

void s3Session::setAccessToken(const s3String& token, int lifetimeSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessToken = token;
    // A point in time, not a duration: 3600 seconds set at 12:00 give 13:00. A lifetime of 0 or
    // less counts as expired at once.
    m_accessTokenExpiry = QDateTime::currentDateTime().addSecs(lifetimeSeconds);
}

bool s3Session::accessTokenExpired() const
{
    // secsTo() gives 0 for a null date, so after clear() the token counts as expired.
    const qint64 seconds = QDateTime::currentDateTime().secsTo(m_accessTokenExpiry);
    const bool expired = seconds <= 0;
    if (glob::testFlags()->contains(314) || glob::testFlags()->contains(318)) {
        s3TestausProxy::instance()->write(
            expired ? s3Literal("s3Session::accessTokenExpired(): abgelaufen seit: %1 s").arg(-seconds)
                    : s3Literal("s3Session::accessTokenExpired(): noch gueltig: %1 s").arg(seconds));
    }
    return expired;
}

void s3Session::setRefreshToken(const s3String& token, int lifetimeSeconds)
{
    m_refreshToken = token;
    m_refreshTokenLifetime = lifetimeSeconds;
}

// The third word of the build info: "a b c d" gives "c", and fewer than three words give an empty
// text.
s3String s3Session::version() const
{
    // Every blank separates two words, so two blanks in a row hold an empty word.
    return static_cast<const QString&>(m_serverBuildInfo).section(QLatin1Char(' '), 2, 2);
}

void s3Session::clear()
{
    m_guiVersionOutOfDate.clear();
    m_isWartung = false;
    m_commandZUBAllowed = false;
    m_commandViewTableOfVariablesAllowed = false;
    m_commandViewInfosystemAllowed = false;
    m_commandViewBarTemplateAllowed = false;
    m_commandViewReferenceRepresentationAllowed = false;
    m_isObjectSelectionExportOfSearchResultsAllowed = false;
    m_tazUseComboBox = false;
    m_verweisAuswahlButton = true;
    m_showChartsAsBusinessApp = false;
    m_editZLge = 65;
    m_serverHostName.clear();
    m_portNr = 0;
    m_useSsl = false;
    m_useSso = false;
    m_serverBuildInfo.clear();
    m_serverSysInfo.clear();
    m_businessAppServerUrl.clear();
    m_businessAppServerLoginDone = false;
    m_startPageUrl.clear();
    m_ddeServerName.clear();
    m_ddeServerClientName.clear();
    m_clientName.clear();
    m_clientId.clear();
    m_clientDir.clear();
    m_clientWinDir.clear();
    m_userCode.clear();
    m_loginName.clear();
    {
        // The browser's thread may be reading the token right now.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_accessToken.clear();
        m_accessTokenExpiry = QDateTime();
    }
    m_refreshToken.clear();
    m_refreshTokenLifetime = -1;
    m_password.clear();
    m_passwdNr.clear();
    m_remoteDebuggingPort = 0;
    // Has to follow the clearing of the host name and directories, so that the error reporting
    // takes over the emptied values.
    noteReportPlace(this);
}

namespace glob {
s3Session* session()
{
    // Held by pointer so that no static destructor removes the session while other static objects
    // may still use it.
    static s3Session* record = new s3Session;
    return record;
}
} // namespace glob
