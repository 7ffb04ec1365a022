#pragma once

#include <core/s3string.h>

#include <QDateTime>

#include <mutex>

// The values of the running session: server, login, ERP client and user, the
// server's version and capabilities from the login answer, web application
// URLs, DDE server names and the single-sign-on tokens. Filled by the login,
// read everywhere, all in the main thread except the access token, which the
// embedded browser reads on its own thread (hence the lock).
// The password and the tokens are secrets: nothing here ever traces them.
class s3Session
{
public:
    s3Session() = default;

    const s3String& guiVersionOutOfDate() const { return m_guiVersionOutOfDate; }
    void setGuiVersionOutOfDate(const s3String& text) { m_guiVersionOutOfDate = text; }
    bool isWartung() const { return m_isWartung; }
    void setWartung(bool wartung) { m_isWartung = wartung; }

    bool commandZUBAllowed() const { return m_commandZUBAllowed; }
    void setCommandZUBAllowed(bool allowed) { m_commandZUBAllowed = allowed; }
    bool commandViewTableOfVariablesAllowed() const { return m_commandViewTableOfVariablesAllowed; }
    void setCommandViewTableOfVariablesAllowed(bool allowed) { m_commandViewTableOfVariablesAllowed = allowed; }
    bool commandViewInfosystemAllowed() const { return m_commandViewInfosystemAllowed; }
    void setCommandViewInfosystemAllowed(bool allowed) { m_commandViewInfosystemAllowed = allowed; }
    bool commandViewBarTemplateAllowed() const { return m_commandViewBarTemplateAllowed; }
    void setCommandViewBarTemplateAllowed(bool allowed) { m_commandViewBarTemplateAllowed = allowed; }
    bool commandViewReferenceRepresentationAllowed() const { return m_commandViewReferenceRepresentationAllowed; }
    void setCommandViewReferenceRepresentationAllowed(bool allowed)
    {
        m_commandViewReferenceRepresentationAllowed = allowed;
    }
    bool isObjectSelectionExportOfSearchResultsAllowed() const
    {
        return m_isObjectSelectionExportOfSearchResultsAllowed;
    }
    void setObjectSelectionExportOfSearchResultsAllowed(bool allowed)
    {
        m_isObjectSelectionExportOfSearchResultsAllowed = allowed;
    }

    bool tazUseComboBox() const { return m_tazUseComboBox; }
    void setTazUseComboBox(bool use) { m_tazUseComboBox = use; }
    bool verweisAuswahlButton() const { return m_verweisAuswahlButton; }
    void setVerweisAuswahlButton(bool show) { m_verweisAuswahlButton = show; }
    bool showChartsAsBusinessApp() const { return m_showChartsAsBusinessApp; }
    void setShowChartsAsBusinessApp(bool show) { m_showChartsAsBusinessApp = show; }
    int editZLge() const { return m_editZLge; }
    void setEditZLge(int length) { m_editZLge = length; }

    const s3String& serverHostName() const { return m_serverHostName; }
    // The server and the client directory decide where an error report goes.
    void setServerHostName(const s3String& name);
    int portNr() const { return m_portNr; }
    void setPortNr(int port) { m_portNr = port; }
    bool useSsl() const { return m_useSsl; }
    void setUseSsl(bool use) { m_useSsl = use; }
    bool useSso() const { return m_useSso; }
    void setUseSso(bool use) { m_useSso = use; }

    const s3String& serverBuildInfo() const { return m_serverBuildInfo; }
    // Stores the server's build description. Returns false when its version does
    // not survive the round trip through the release form; the mismatch is
    // traced, and the caller decides whether the login goes on.
    bool setServerBuildInfo(const s3String& buildInfo);
    const s3String& serverSysInfo() const { return m_serverSysInfo; }
    void setServerSysInfo(const s3String& info) { m_serverSysInfo = info; }

    const s3String& businessAppServerUrl() const { return m_businessAppServerUrl; }
    void setBusinessAppServerUrl(const s3String& url) { m_businessAppServerUrl = url; }
    bool businessAppServerLoginDone() const { return m_businessAppServerLoginDone; }
    void setBusinessAppServerLoginDone() { m_businessAppServerLoginDone = true; }
    const s3String& htmlEditorUrl() const { return m_htmlEditorUrl; }
    void setHtmlEditorUrl(const s3String& url) { m_htmlEditorUrl = url; }
    // The command overview's start page, as the login answer names it.
    const s3String& startPageUrl() const { return m_startPageUrl; }
    void setStartPageUrl(const s3String& url) { m_startPageUrl = url; }

    const s3String& ddeServerName() const { return m_ddeServerName; }
    void setDdeServerName(const s3String& name) { m_ddeServerName = name; }
    const s3String& ddeServerClientName() const { return m_ddeServerClientName; }
    void setDdeServerClientName(const s3String& name) { m_ddeServerClientName = name; }

    const s3String& clientName() const { return m_clientName; }
    void setClientName(const s3String& name) { m_clientName = name; }
    bool hasClientName() const { return !m_clientName.isEmpty(); }
    const s3String& clientId() const { return m_clientId; }
    void setClientId(const s3String& id) { m_clientId = id; }
    const s3String& clientDir() const { return m_clientDir; }
    void setClientDir(const s3String& dir);
    const s3String& clientWinDir() const { return m_clientWinDir; }
    // Stored with "/" separators.
    void setClientWinDir(const s3String& dir);

    const s3String& userCode() const { return m_userCode; }
    void setUserCode(const s3String& code) { m_userCode = code; }
    const s3String& loginName() const { return m_loginName; }
    void setLoginName(const s3String& name) { m_loginName = name; }

    // Any thread.
    s3String accessToken() const;
    void setAccessToken(const s3String& token, int lifetimeSeconds);
    // Main thread: expired at 0 s left or less, and when no token was ever set.
    bool accessTokenExpired() const;
    const s3String& refreshToken() const { return m_refreshToken; }
    int refreshTokenLifetime() const { return m_refreshTokenLifetime; }
    void setRefreshToken(const s3String& token, int lifetimeSeconds);

    const s3String& password() const { return m_password; }
    void setPassword(const s3String& password) { m_password = password; }
    const s3String& passwdNr() const { return m_passwdNr; }
    void setPasswdNr(const s3String& passwdNr) { m_passwdNr = passwdNr; }

    int remoteDebuggingPort() const { return m_remoteDebuggingPort; }
    void setRemoteDebuggingPort(int port) { m_remoteDebuggingPort = port; }

    // The third blank-separated word of the server build info.
    s3String version() const;

    // Back to the start values; the HTML editor URL from the command line stays.
    void clear();

private:
    mutable std::mutex m_mutex; // the access token and its expiry
    s3String m_guiVersionOutOfDate;
    bool m_isWartung = false;
    bool m_commandZUBAllowed = false;
    bool m_commandViewTableOfVariablesAllowed = false;
    bool m_commandViewInfosystemAllowed = false;
    bool m_commandViewBarTemplateAllowed = false;
    bool m_commandViewReferenceRepresentationAllowed = false;
    bool m_isObjectSelectionExportOfSearchResultsAllowed = false;
    bool m_tazUseComboBox = false;
    bool m_verweisAuswahlButton = true;
    bool m_showChartsAsBusinessApp = false;
    int m_editZLge = 65;
    s3String m_serverHostName;
    int m_portNr = 0;
    bool m_useSsl = false;
    bool m_useSso = false;
    s3String m_serverBuildInfo;
    s3String m_serverSysInfo;
    s3String m_businessAppServerUrl;
    bool m_businessAppServerLoginDone = false;
    s3String m_htmlEditorUrl;
    s3String m_startPageUrl;
    s3String m_ddeServerName;
    s3String m_ddeServerClientName;
    s3String m_clientName;
    s3String m_clientId;
    s3String m_clientDir;
    s3String m_clientWinDir;
    s3String m_userCode;
    s3String m_loginName;
    s3String m_accessToken;
    QDateTime m_accessTokenExpiry;
    s3String m_refreshToken;
    int m_refreshTokenLifetime = -1;
    s3String m_password;
    s3String m_passwdNr;
    int m_remoteDebuggingPort = 0;

    Q_DISABLE_COPY(s3Session)
};

namespace glob {
// Created on first call, never freed.
s3Session* session();
} // namespace glob
