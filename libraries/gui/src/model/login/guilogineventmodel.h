#pragma once

// The controller of the login window: the server list and the chosen entry's
// settings, the user's fields, the start of a login through a
// verbinderEventModel, the texts of a failed login and the retry; the third
// failed login ends the program. One instance at a time.
#include "model/s3eventmodel.h"
#include "model/login/s3serverlist.h"

#include <core/s3string.h>

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class s3LoginWindow;

class verbinderEventModel;

class guiloginEventModel : public s3EventModel
{
    Q_OBJECT
public:
    // Builds and opens the login window; without a window afterwards
    // (s3AktFrameOf gives none) the start-up deletes the model.
    guiloginEventModel(const QStringList& languages, const s3String& user, const s3String& password);
    ~guiloginEventModel() override;

    static guiloginEventModel* instance();
    // The file of languages offered (group "Languages", key "letters").
    static void setLanguageIniFile(const s3String& fileName);

    // Selects the entry of the start value "server" (the first when it is
    // empty), fills user and password and starts the login; false when the
    // server is not in the list.
    bool selectStartServer(const s3String& user, const s3String& password);

    // A user action of the window by its name: "ExecuteLogon",
    // "FileCancelClose", "server" and "language" changed, "FileSettings",
    // "ChangePassword", "LoginFont:" + family.
    void doAction(const s3String& name);

    // The window menu's items are actions by their names.
    void recvEvent(s3Event& event) override;
    bool useNativeWindows() const override { return false; }
    bool canClose(s3DocWindow* frame) override;
    void modalEnd(s3DocWindow* frame) override;

    s3LoginWindow* loginWindow() const { return m_window; }
    const s3ServerList& serverList() const { return m_servers; }
    const QStringList& languages() const { return m_languages; }
    int failedLogins() const { return m_failedLogins; }
    bool loginRunning() const { return m_loginRunning; }

    // The window's texts ${1} to ${12} for ":/layouts/login.lay".
    static QStringList layoutVariables();

    // Single sign-on: the identity provider's page in the window's browser
    // pane (the context "sso"); every address the page is about to load
    // goes to the filter first, and one it takes is not loaded; a page the
    // pane refuses to load (a certificate that is not trusted) goes to
    // `refused` with the reason. False when the window has no pane for it.
    bool showSsoPage(const QUrl& url, std::function<bool(const QUrl&)> filter,
                     std::function<void(const s3String&)> refused);
    // Back to the fields; the pane keeps its page and cookies.
    void leaveSsoPage();
    bool ssoPageShown() const { return m_context.contains(QStringLiteral("sso")); }

public slots:
    void slotConnectResult(bool ok, s3String text);

private:
    void selectServer(int index);
    void applyServerEntry(int index);
    // The Options menu: the font list filled, the items that cannot act yet grey.
    void prepareOptionsMenu();
    // "Change password" only where the chosen entry names the program that does it.
    void showPasswordItem();
    void chooseFont(const s3String& family);
    void changePassword();
    bool startLogin();
    void retryAfterFailure();
    // The window anew in the current language, standing in for the old one.
    void rebuildWindow();
    bool useLogin() const;

    s3LoginWindow* m_window = nullptr;
    // The screen context words the window was built with.
    QStringList m_context;
    s3ServerList m_servers;
    QStringList m_languages;
    s3String m_ownTestFlags;
    s3String m_ownServerFlags;
    // What the automatic login started with: an automatic test logs on
    // again with it after a refusal. Never traced or written anywhere.
    s3String m_startUser;
    s3String m_startPassword;
    bool m_automaticLogin = false;
    int m_failedLogins = 0;
    bool m_loginRunning = false;
    // The running login, which Cancel ends at once.
    QPointer<verbinderEventModel> m_connector;
    bool m_ending = false;
    // The password program of the chosen entry's group ("passwordProgram"
    // and "passwordProgramArguments"); empty: the entry names none.
    s3String m_passwordProgram;
    s3String m_passwordProgramArguments;
};
