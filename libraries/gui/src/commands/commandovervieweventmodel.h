#pragma once

// The controller of the client's main window after login, the command
// overview: notebook pages of command trees (standard, process, the user's own
// and work-group commands) from which every ERP command starts. Commands run
// through the command manager; the user's own page comes from and goes back to
// the server through its user-file service; editable pages are edited here and
// the window asks about modified pages before the session ends.
#include "commands/s3commandimages.h"
#include "commands/s3commandpage.h"
#include "model/browsereventmodel.h"
#include "model/login/s3commandsettings.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

#include <memory>

class s3CommandTree;
class s3TreeItem;

// The place of the command pipe: its channel arrives later, so it only
// traces for now.
class s3CommandOverviewHooks
{
public:
    virtual ~s3CommandOverviewHooks() = default;
    // Opens the command pipe; its commands come back through slotDoCommand.
    virtual void openCommandPipe(class commandOverviewEventModel* overview);
    virtual void closeCommandPipe(class commandOverviewEventModel* overview);
};
void s3SetCommandOverviewHooks(std::unique_ptr<s3CommandOverviewHooks> hooks);

class commandOverviewEventModel : public browserEventModel
{
    Q_OBJECT
public:
    explicit commandOverviewEventModel(const s3CommandSettings& settings);
    ~commandOverviewEventModel() override;

    // The one command overview, null while none exists.
    static commandOverviewEventModel* instance();
    // The command pipe's full name and whether its server takes writers.
    static s3String cmdPipeName();
    static bool isCmdPipeReady();

    // "pageStandardKommandos" → "standardKommandos"; empty without the prefix.
    static s3String treeNameForPage(const s3String& pageName);
    static s3String groupPageName(int index);
    // The pages the settings show, in notebook order.
    QStringList pagesToShow() const;
    // The window with exactly those pages.
    s3String layoutText() const;

    void initWidgets() override;
    void recvEvent(s3Event& event) override;
    void modalEnd(s3DocWindow* frame) override;
    // The expert command entry ended with "Autotest::" and a tree name: the
    // automatic run of that tree starts, in automatic-test mode.
    void startAutomaticRunByHand(s3DocWindow* frame);
    void endServiceUX(int requestCode) override;
    // Cut, paste and delete only while an editable page's tree has the focus.
    void updateMenuActions() override;
    // The picture of a command entry, from the command image rules.
    s3TreeImageInfo treeImageInfo(s3TreeItem* item) override;

    bool loadCommandPage(const s3String& pageName, const s3String& path, bool readOnly, bool tempCopy);
    void runAutostart(const s3String& pageName);
    s3CommandTree* findTree(const s3String& treeName) const;
    s3CommandTree* pageTree(const s3String& pageName) const { return findTree(treeNameForPage(pageName)); }
    // Runs the command of a tree's entry (a double click, Return).
    void runItem(s3CommandTree* tree, s3TreeItem* item);

    bool loadUserCommandsPage(const s3String& path, bool select);
    bool saveUserCommandsPage(const s3String& path);
    bool savePageToFile(const s3String& pageName, const s3String& path);
    void saveUserCommands(bool ask);
    // True when an editable page is modified; with ask the question is shown.
    bool modifiedPagesQuery(bool ask);
    bool isUserPagePending() const { return m_userPagePending && m_settings.zeigeBenutzerKommandos; }
    // The session end: the user files go to the server, then the overview ends.
    void requestTerminateUserFiles();

    s3String commandImageInfo(const s3String& command) const { return m_imageRules.imageFor(command); }
    const s3CommandSettings& settings() const { return m_settings; }
    void startAutoCommand(const s3String& treeName);
    void continueAutoCommand(bool repeat);
    // The marketplace's address (native look only, main ini file, group "WWW",
    // key "marketplaceUrl"); empty: no marketplace entry.
    s3String marketplaceUrl() const;
    // Whether the window shows its browser pane with the start page.
    bool showBrowser() const { return m_showBrowser; }
    // Loads the start page into the browser pane (again).
    void loadStartPage();
    // The window without its browser part: the pane hidden in its splitter.
    void hideBrowserPane();
    // The notebook's tabs, one per page in notebook order; null without window.
    class QTabBar* tabBar() const;
    // The window's notebook of pages, in either look.
    class s3NoteBook* noteBook() const;

    // With single sign-on the end revokes the refresh token first and ends
    // the controller when the provider has answered (a failed revoke too).
    bool endModel() override;
    // The renewal timer's interval in seconds: half the refresh token's
    // lifetime less 30 s; none (0 or less) for a short or unknown lifetime.
    static int renewIntervalSeconds(int refreshLifetimeSeconds);
    void startRenewOAuth2TokensTimer();
    void renewOAuth2Tokens();
    bool renewTimerRunning() const { return m_renewTimer != nullptr; }
    // The pending renewal's interval in milliseconds; -1 without one.
    int renewTimerInterval() const;

public slots:
    void slotDoCommand(const s3String& command);
    void slotDoAutoCommand(const s3String& treeName, bool first, bool repeat);

private:
    void slotFinishedRenewOAuth2Tokens(int statusCode, s3String accessToken, int expiresIn, s3String newRefreshToken,
                                       int newRefreshExpiresIn, s3String errorString);
    void slotFinishedRevokeRefreshToken(int statusCode, s3String errorString);
    void cancelRenewTimer();

    s3CommandTree* eventTree(const s3Event& event) const;
    s3String currentPageName() const;
    void selectPage(const s3String& pageName);
    void showPageTitle(const s3String& pageName);
    void dispatch(const s3String& action, s3CommandTree* tree, const s3Event& event);
    // The properties dialog of the tree's current entry (read-only on a
    // read-only tree); its end takes the fields over into that entry.
    void editCommandProperties(s3CommandTree* tree);
    void takeCommandProperties(s3DocWindow* dialog);
    void editPageTitle();
    void openFindDialog();
    void askDeleteOrCut(s3CommandTree* tree, bool cut);
    void deleteOrCut(s3CommandTree* tree, bool cut);
    void findNext(bool backwards);
    // The help of the overview, of a field or of the entry a tree shows.
    void requestOverviewHelp(const s3Event& event);
    // The ".ucm" file to read from or save to, asked with the file dialog;
    // empty when the person cancelled.
    s3String askCommandsFile(bool save, const s3String& preset);
    void readCommandsFile(s3CommandTree* tree, const s3String& path);
    bool writePage(s3CommandTree* tree, const s3String& path);

    s3CommandSettings m_settings;
    // The running renewal or revoke, and the pending renewal's timer.
    QPointer<class s3OAuth2> m_oauth2;
    class s3Timer* m_renewTimer = nullptr;
    bool m_revoking = false;
    s3CommandImageRules m_imageRules;
    QStringList m_pages;
    std::map<s3String, std::unique_ptr<s3CommandTree>> m_trees;
    QPointer<s3CommandTree> m_currentTree;
    QVector<s3CommandItem> m_clipboard;
    // The entry a dialog works on, and the page whose title is edited.
    s3TreeItem* m_pendingItem = nullptr;
    s3String m_currentPage;
    bool m_userPagePending = true;
    s3String m_findPattern;
    bool m_findCompareBoth = false;
    bool m_showBrowser = false;
    // The automatic test run: what is left to run (label, command).
    QList<QPair<s3String, s3String>> m_autoRun;
    int m_autoCount = 0;
    int m_autoSleepMs = 0;
};

// Builds and shows the command overview after a successful login and creates
// the command manager (the login's seam); false with the error text.
bool s3OpenCommandOverview(const s3CommandSettings& settings, s3EventModel*& model, s3String& errorText);
void s3InstallCommandOverviewOpener();
