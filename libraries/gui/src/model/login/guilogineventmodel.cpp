#include "model/login/guilogineventmodel.h"

#include "dialog/s3messagebox.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "gdi/s3fontmanager.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "menu/s3menu.h"
#include "model/login/s3loginwindow.h"
#include "model/dialog/s3optionseventmodel.h"
#include "model/login/verbindereventmodel.h"
#include "event/s3shortcut.h"
#include "s3startvalues.h"
#include "testaus/s3squishhelper.h"
#include "widget/browser/s3browser.h"
#include "widget/button/s3pushbutton.h"
#include "comm/s3oauth2.h"

#include <socket/so_pak.h>

#include <core/s3appidentity.h>
#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3executeprogram.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3user.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>

namespace {

guiloginEventModel* s_instance = nullptr;

void trace(const s3String& text)
{
    if (glob::testFlag(314))
        s3TestausProxy::instance()->write(s3String("guiloginEventModel::") + text);
}

const s3String kLayout = s3Literal(":/layouts/login.lay");

// The languages that have texts in the message dictionary.
QStringList dictionaryLanguages()
{
    QStringList letters;
    const QStringList all = s3LanguageLetters();
    for (int column = 0; column < all.size(); ++column)
        if (!s3GetMessageTextInColumn(890, column).startsWith(QLatin1String("*** ")))
            letters.append(all.at(column));
    return letters;
}

// The language file of the start option: the letters offered, and the names
// and locales of the individual languages.
QStringList languagesOfFile(const s3String& fileName)
{
    QStringList letters;
    if (fileName.isEmpty())
        return letters;
    s3Settings settings(fileName, 0, s3Literal("Languages"));
    const QString text = settings.read(s3Literal("letters"), s3String());
    const QStringList known = s3LanguageLetters();
    for (const QChar c : text) {
        const QString letter = QString(c).toUpper();
        if (known.contains(letter) && !letters.contains(letter))
            letters.append(letter);
    }
    settings.beginGroup(s3Literal("Individual"));
    for (const char* letter : {"1", "2", "3"}) {
        const s3String name = settings.read(s3String(letter), s3String());
        if (!name.isEmpty())
            s3SetIndividualLanguageName(s3String(letter), name);
        const s3String locale = settings.read(s3String(letter) + s3Literal(".locale"), s3String());
        if (!locale.isEmpty())
            s3SetIndividualLocaleName(s3String(letter), locale);
    }
    return letters;
}

} // namespace

guiloginEventModel::guiloginEventModel(const QStringList& languages, const s3String& user, const s3String& password)
{
    s_instance = this;
    // The login window is always in the Qt look: typed characters of a native
    // window would pass through the message ring of error reports.
    setAlwaysQt();
    pak_setMaxPaketSize(qMax(128, s3Settings(2, s3Literal("general")).readInt(s3Literal("maxPaketSize"), 8192)));
    // The installation's choice of the fixed font for multi-line fields.
    forceDlgFontEditMultiFixed =
        s3Settings(2, s3Literal("winvyx")).readBool(s3Literal("forceDlgFontEditMultiFixed"), false);
    m_ownTestFlags = glob::testFlags()->toText();
    m_ownServerFlags = glob::serverFlags()->toText();

    m_servers.readMainIni();
    m_languages = languagesOfFile(glob::startValues()->languageIniFile);
    if (m_languages.isEmpty()) {
        m_languages = languages;
        for (const QString& letter : dictionaryLanguages())
            if (!m_languages.contains(letter))
                m_languages.append(letter);
    }

    // The parts bound to "useLogin" are built shown or stashed by this context.
    const QStringList context =
        useLogin() && !glob::session()->useSso() ? QStringList{QStringLiteral("useLogin")} : QStringList();
    setScreenContextConfig(s3ScreenContext(s3String(context.join(QLatin1Char(' ')))));
    m_context = context;
    m_window = s3CreateLoginWindow(this, kLayout, layoutVariables());
    if (m_window == nullptr) {
        trace(s3Literal("guiloginEventModel() the login window could not be built: %1").arg(pendingErrorText()));
        return;
    }
    m_window->setDialogName(s3Literal("guilogin"));
    s3AttachSquishHelper(m_window->qWidget());
    prepareOptionsMenu();

    s3Settings local(5, s3Literal("Session"));
    int index = m_servers.indexOf(glob::startValues()->server);
    if (index < 0)
        index = m_servers.indexOf(m_servers.defaultName());
    if (index < 0)
        index = m_servers.indexOf(local.read(s3Literal("Server"), s3String()));
    if (index < 0 && !m_servers.isEmpty())
        index = 0;
    selectServer(index);

    QStringList names;
    for (const QString& letter : qAsConst(m_languages))
        names.append(s3LanguageName(letter));
    m_window->setChoices(s3Literal("language"), names, m_languages.indexOf(s3CurrentLanguage()));

    const s3String userName = user.isEmpty() ? local.read(s3Literal("User"), s3String()) : user;
    m_window->setFieldText(s3Literal("username"), userName);
    m_window->setFieldText(s3Literal("passwort"), password);
    m_window->setContext(context);
    m_window->showWindow();
    m_window->setFocusTo(userName.isEmpty() ? s3Literal("username") : s3Literal("passwort"));
    trace(s3Literal("guiloginEventModel() servers=%1 languages='%2' user='%3' password %4")
              .arg(m_servers.entries().size())
              .arg(m_languages.join(QString()), userName, password.isEmpty() ? QStringLiteral("empty") : QStringLiteral("present")));
}

void guiloginEventModel::rebuildWindow()
{
    s3LoginWindow* old = m_window;
    s3LoginWindow* fresh = s3CreateLoginWindow(this, kLayout, layoutVariables());
    if (fresh == nullptr) {
        trace(s3Literal("rebuildWindow() the login window could not be built: %1").arg(pendingErrorText()));
        return;
    }
    fresh->setDialogName(s3Literal("guilogin"));
    s3AttachSquishHelper(fresh->qWidget());
    // The new window stands in for the old one: same server, same fields, same place.
    unregisterFrame(old);
    unregisterFrame(fresh);
    registerFrame(fresh);
    m_window = fresh;
    prepareOptionsMenu();
    showPasswordItem();
    fresh->setChoices(s3Literal("server"), m_servers.names(), old->choice(s3Literal("server")));
    QStringList names;
    for (const QString& letter : qAsConst(m_languages))
        names.append(s3LanguageName(letter));
    fresh->setChoices(s3Literal("language"), names, m_languages.indexOf(s3CurrentLanguage()));
    for (const char* field : {"username", "passwort", "loginMessage"})
        fresh->setFieldText(s3String(field), old->fieldText(s3String(field)));
    fresh->setContext(m_context);
    // The old window was framed, the new one is not yet: its rectangle is kept
    // as the outer one once the window manager frames it.
    fresh->applySavedGeometry(old->screenFrameGeometry(), false, true);
    fresh->showWindow();
    fresh->setFocusTo(fresh->fieldText(s3Literal("username")).isEmpty() ? s3Literal("username")
                                                                        : s3Literal("passwort"));
    fresh->invalidateDialogControl();
    delete old;
    trace(s3Literal("rebuildWindow() language '%1'").arg(s3CurrentLanguage()));
}

guiloginEventModel::~guiloginEventModel()
{
    if (s_instance == this)
        s_instance = nullptr;
}

guiloginEventModel* guiloginEventModel::instance() { return s_instance; }

void guiloginEventModel::setLanguageIniFile(const s3String& fileName)
{
    glob::startValues()->languageIniFile = fileName;
}

QStringList guiloginEventModel::layoutVariables()
{
    const s3AppIdentity* identity = glob::appIdentity();
    s3String image = identity->isActive() ? identity->loginImageName() : s3String();
    if (image.isEmpty())
        image = s3IsRightToLeft() ? s3Literal(":/corporate/corporate/guilogin_rtl.png")
                                  : s3Literal(":/corporate/corporate/guilogin.png");
    return {s3GetMessageText(9361), image,
            s3GetMessageText(10412), s3GetMessageText(10413),
            s3GetMessageText(10414), s3GetMessageText(10415),
            s3GetMessageText(10416), s3GetMessageText(4581),
            s3GetMessageText(10417), s3GetMessageText(10418),
            s3GetMessageText(10419), s3GetMessageText(10421)};
}

bool guiloginEventModel::useLogin() const
{
    return glob::testFlag(525) || s3Settings(2, s3Literal("winvyx")).readInt(s3Literal("useLogin"), 1) != 0;
}

void guiloginEventModel::selectServer(int index)
{
    m_window->setChoices(s3Literal("server"), m_servers.names(), index);
    applyServerEntry(index);
}

void guiloginEventModel::applyServerEntry(int index)
{
    if (index < 0 || index >= m_servers.entries().size())
        return;
    const s3ServerEntry& entry = m_servers.entries().at(index);
    s3User::instance()->setSettingsDir(entry.name);
    // The entry's flags come on top of the window's own, never on top of an
    // entry chosen before.
    s3TestFlagSet* testFlags = glob::testFlags();
    testFlags->clear();
    testFlags->addFromText(m_ownTestFlags);
    testFlags->addFromText(entry.testFlags);
    s3TestFlagSet* serverFlags = glob::serverFlags();
    serverFlags->clear();
    serverFlags->addFromText(m_ownServerFlags);
    serverFlags->addFromText(entry.serverFlags);
    // "Change password" only where the entry names the program that does it.
    const s3Settings group(2, entry.name);
    m_passwordProgram = group.read(s3Literal("passwordProgram"), s3String()).trimmed();
    m_passwordProgramArguments = group.read(s3Literal("passwordProgramArguments"), s3String());
    showPasswordItem();
    // The entry's identity provider; its end points are discovered at the login.
    s3OAuth2Config::instance().setProvider(group.read(s3Literal("ssoIssuer"), s3String()),
                                           group.read(s3Literal("ssoClientId"), s3String()),
                                           group.read(s3Literal("ssoScopes"), s3String()),
                                           group.read(s3Literal("ssoRedirectUri"), s3String()));
    glob::themeConfig()->init();
    // The entry's theme reaches what is already built: button icons and
    // the window's tool bars.
    s3PushButton::clearButtonTypeIconCache();
    if (m_window)
        m_window->updateToolBarsWin();
    trace(s3Literal("applyServerEntry() '%1'").arg(entry.name));
}

namespace {

// The families the font menu offers: the main settings' [login] "fonts"
// (";"-separated), else the program's own and the usual dialog fonts; only
// those installed, each once.
QStringList loginFontFamilies()
{
    const s3String configured = s3Settings(2, s3Literal("login")).read(s3Literal("fonts"), s3String());
    QStringList wanted = configured.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        wanted = QStringList{QApplication::font().family(), QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                             QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")};
    const QStringList installed = QFontDatabase().families();
    QStringList families;
    for (const QString& name : qAsConst(wanted)) {
        const QString family = name.trimmed();
        const bool known = family == QApplication::font().family() || installed.contains(family, Qt::CaseInsensitive);
        if (!family.isEmpty() && known && !families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    return families;
}

s3Menu* subMenuNamed(s3Menu* menu, const QString& name)
{
    for (s3Menu* sub : menu->findChildren<s3Menu*>())
        if (sub->childInfo().name() == name)
            return sub;
    return nullptr;
}

} // namespace

void guiloginEventModel::prepareOptionsMenu()
{
    s3Menu* menu = m_window ? m_window->windowMenu() : nullptr;
    if (menu == nullptr)
        return;
    s3Menu* fonts = subMenuNamed(menu, QStringLiteral("LoginFontMenu"));
    if (fonts == nullptr)
        return;
    const QString current = QApplication::font().family();
    for (const QString& family : loginFontFamilies()) {
        s3ChildInfo item;
        item.m_name = s3Literal("LoginFont:") + family;
        item.m_eventModel = this;
        if (s3Action* action = fonts->addItem(item, s3String(family), QStringList(), s3String()))
            menu->setItemChecked(action->id(), family.compare(current, Qt::CaseInsensitive) == 0);
    }
}

void guiloginEventModel::showPasswordItem()
{
    s3Menu* menu = m_window ? m_window->windowMenu() : nullptr;
    if (menu == nullptr)
        return;
    const bool shown = menu->findAction(s3Literal("ChangePassword")) != nullptr;
    if (m_passwordProgram.isEmpty()) {
        if (shown)
            deleteChildren(s3ChildNameKey{s3Literal("ChangePassword"), false});
    } else if (!shown) {
        // The item went with an entry that named no program; only the window
        // built anew has it again, once the choice that asked for it has returned.
        QMetaObject::invokeMethod(this, &guiloginEventModel::rebuildWindow, Qt::QueuedConnection);
    }
}

void guiloginEventModel::chooseFont(const s3String& family)
{
    if (family.isEmpty())
        return;
    // The dialog font: stored where its settings live, and in force at once
    // for the login window and every window after it.
    if (s3RefFontDescriptor* dialog = s3RefFontDescriptor::find(s3Literal("font_dlg")))
        dialog->setFontName(family);
    else
        s3WriteFontFamily(s3Literal("font.screen.general"), family);
    QFont font = QApplication::font();
    font.setFamily(family);
    QApplication::setFont(font);
    if (s3Menu* menu = m_window ? m_window->windowMenu() : nullptr)
        for (s3Action* action : menu->actionsById())
            if (action->actionName().startsWith(QLatin1String("LoginFont:")))
                menu->setItemChecked(action->id(), action->actionName().mid(10) == family);
    trace(s3Literal("chooseFont('%1')").arg(family));
    // The fields hold the font they were built with: the window is built anew
    // in the new one once the menu item that asked for it has returned.
    QMetaObject::invokeMethod(this, &guiloginEventModel::rebuildWindow, Qt::QueuedConnection);
}

void guiloginEventModel::changePassword()
{
    if (m_passwordProgram.isEmpty())
        return;
    s3String error;
    if (!s3ExecuteProgram(m_passwordProgram, m_passwordProgramArguments, s3String(), false, &error))
        s3ErrorBox(this, s3Literal("guilogin::passwordProgram"), s3GetMessageText(868) + s3Literal("\n") + error, true);
}

bool guiloginEventModel::selectStartServer(const s3String& user, const s3String& password)
{
    if (m_window == nullptr)
        return false;
    const s3String name = glob::startValues()->server;
    const int index = name.isEmpty() ? (m_servers.isEmpty() ? -1 : 0) : m_servers.indexOf(name);
    if (index < 0)
        return false;
    selectServer(index);
    m_window->setFieldText(s3Literal("username"), user);
    m_window->setFieldText(s3Literal("passwort"), password);
    m_startUser = user;
    m_startPassword = password;
    m_automaticLogin = true;
    startLogin();
    return true;
}

void guiloginEventModel::doAction(const s3String& name)
{
    if (m_window == nullptr)
        return;
    trace(s3Literal("doAction('%1')").arg(name));
    if (name == QLatin1String("ExecuteLogon")) {
        if (!m_loginRunning)
            startLogin();
    } else if (name == QLatin1String("FileCancelClose")) {
        // While a login runs, Cancel ends its connection at once, whatever the
        // server does, and the fields are the user's again; else the program ends.
        if (m_loginRunning && !m_connector.isNull()) {
            trace(s3Literal("doAction() the login is cancelled"));
            m_connector->cancel();
            return;
        }
        s3ImmediateExit(0);
    } else if (name == QLatin1String("server")) {
        applyServerEntry(m_window->choice(s3Literal("server")));
    } else if (name == QLatin1String("language")) {
        const s3String letter = m_languages.value(m_window->choice(s3Literal("language")));
        if (!letter.isEmpty() && letter != s3CurrentLanguage() && s3SetLanguage(letter, s3String())) {
            s3Settings(5, s3Literal("Session")).writeString(s3Literal("Language"), letter);
            // Key names and the window's texts in the new language; the window
            // goes once the choice that asked for it has returned.
            s3InitShortcutKeyData();
            // Another script may have fonts and aliases of its own.
            s3InitFonts(false);
            QMetaObject::invokeMethod(this, &guiloginEventModel::rebuildWindow, Qt::QueuedConnection);
        }
    } else if (name == QLatin1String("FileSettings")) {
        s3OpenOptionsDialog(this);
    } else if (name == QLatin1String("ChangePassword")) {
        changePassword();
    } else if (name.startsWith(QLatin1String("LoginFont:"))) {
        chooseFont(name.mid(10));
    } else {
        ASSERT_FAIL(99999, s3Literal("unknown event '%1' of the login window").arg(name));
    }
}

void guiloginEventModel::recvEvent(s3Event& event)
{
    if (event.type() == s3EventMenu && !event.actionName().isEmpty()) {
        doAction(event.actionName());
        return;
    }
    s3EventModel::recvEvent(event);
}

bool guiloginEventModel::startLogin()
{
    const int index = m_window->choice(s3Literal("server"));
    if (index < 0 || index >= m_servers.entries().size()) {
        m_window->setFieldText(s3Literal("loginMessage"), s3GetMessageText(3654));
        return false;
    }
    const s3ServerEntry entry = m_servers.entries().at(index);
    const s3String user = m_window->fieldText(s3Literal("username")).trimmed();
    const s3String password = m_window->fieldText(s3Literal("passwort"));
    s3Session* session = glob::session();
    // A password without a user name is a one-time password: the server decides.
    if (!session->useSso() && useLogin() && user.isEmpty() && password.isEmpty()) {
        m_window->setFieldText(s3Literal("loginMessage"), s3GetMessageText(10411));
        m_window->setFocusTo(s3Literal("username"));
        return false;
    }
    session->setServerHostName(entry.host);
    session->setPortNr(entry.port);
    session->setUseSsl(entry.tls);
    session->setClientDir(entry.clientDir);
    session->setClientWinDir(entry.clientWinDir);
    session->setLoginName(session->useSso() ? s3String() : user);
    session->setPassword(password);
    session->setPasswdNr(password);

    stopEvents();
    m_loginRunning = true;
    m_window->setFieldText(s3Literal("loginMessage"), s3String());
    auto* connector = new verbinderEventModel(this);
    m_connector = connector;
    connect(connector, &verbinderEventModel::connectResult, this, &guiloginEventModel::slotConnectResult,
            Qt::QueuedConnection);
    s3LoginParameters parameters;
    parameters.entry = entry;
    parameters.language = s3CurrentLanguage();
    parameters.useSso = session->useSso();
    connector->startLogin(parameters);
    return true;
}

bool guiloginEventModel::showSsoPage(const QUrl& url, std::function<bool(const QUrl&)> filter,
                                     std::function<void(const s3String&)> refused)
{
    s3Browser* pane = m_window ? m_window->browserPane(s3Literal("ssoBrowser")) : nullptr;
    if (pane == nullptr)
        return false;
    // Sub-frames load what they like; only the page itself can be the redirect.
    pane->setNavigationFilter([filter](const QUrl& target, bool mainFrame) { return mainFrame && filter(target); });
    pane->setLoadRefusal(std::move(refused));
    if (!m_context.contains(QStringLiteral("sso")))
        m_context.append(QStringLiteral("sso"));
    m_window->setContext(m_context);
    // The page is the user's to fill: the window takes input again.
    startEvents(false);
    pane->ensureBrowserView();
    pane->setUrl(url.toString(QUrl::FullyEncoded));
    trace(s3Literal("showSsoPage() %1").arg(url.toString(QUrl::RemoveQuery)));
    return true;
}

void guiloginEventModel::leaveSsoPage()
{
    if (!m_context.removeAll(QStringLiteral("sso")))
        return;
    // The filter stays: it takes nothing once its login has ended, and the
    // pane's traces keep the page's secret queries out.
    if (m_window != nullptr)
        m_window->setContext(m_context);
    trace(s3Literal("leaveSsoPage()"));
}

void guiloginEventModel::slotConnectResult(bool ok, s3String text)
{
    m_loginRunning = false;
    leaveSsoPage();
    if (ok) {
        s3Settings local(5, s3Literal("Session"));
        const int index = m_window ? m_window->choice(s3Literal("server")) : -1;
        if (index >= 0 && index < m_servers.entries().size())
            local.writeString(s3Literal("Server"), m_servers.entries().at(index).name);
        local.writeString(s3Literal("User"), glob::session()->loginName());
        // From here on the session, not the login window, decides the end.
        setQuitOnDelete(false);
        m_ending = true;
        if (!endModel())
            deleteLater();
        return;
    }
    if (text.isEmpty()) {
        // The provider's page left the window's events on.
        if (!isAktFrameEventsOn())
            startEvents(false);
        return;
    }
    ++m_failedLogins;
    trace(s3Literal("slotConnectResult() failed login %1: %2").arg(m_failedLogins).arg(text));
    if (m_failedLogins >= 3) {
        s3ShowCriticalMessage(text);
        s3ImmediateExit(1);
    }
    // The window is the user's again, with the text for the next try; the
    // box over it keeps its events off until it is confirmed.
    if (!isAktFrameEventsOn())
        startEvents(false);
    if (m_window != nullptr)
        m_window->setFieldText(s3Literal("loginMessage"), text);
    if (s3ErrorBox(this, s3Literal("guilogin::loginFailed"), text, true) == nullptr)
        retryAfterFailure();
}

void guiloginEventModel::retryAfterFailure()
{
    if (m_window == nullptr)
        return;
    m_window->setFieldText(s3Literal("passwort"), s3String());
    m_window->setFocusTo(s3Literal("passwort"));
    if (m_automaticLogin && glob::testFlag(199)) {
        // An automatic test has nobody at the window: it logs on again with
        // the start values, until the third refusal ends the program.
        m_window->setFieldText(s3Literal("username"), m_startUser);
        m_window->setFieldText(s3Literal("passwort"), m_startPassword);
        QPointer<guiloginEventModel> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self.isNull())
                    self->doAction(s3Literal("ExecuteLogon"));
            },
            Qt::QueuedConnection);
    }
}

void guiloginEventModel::modalEnd(s3DocWindow* frame)
{
    if (frame != nullptr && frame->dialogName() == QLatin1String("guilogin::loginFailed")) {
        // The box is over: it goes, and the window is the user's again.
        delete frame;
        startEvents(false);
        retryAfterFailure();
        return;
    }
    s3EventModel::modalEnd(frame);
}

bool guiloginEventModel::canClose(s3DocWindow*)
{
    if (m_ending)
        return true;
    // Closing the login window ends the program at once.
    s3ImmediateExit(0);
}
