// The options dialog as a clerk uses it: every switch and option set with
// real clicks and keys, OK, the program ended and started again (settings
// and dialog rebuilt from the files), and the dialog and the client follow
// what was set. Cancel and refused numbers leave the files as they were.
#include "../../../support/dialog_support.h"
#include "widget_support.h"

#include "dialog/s3dialogbuttons.h"
#include "gdi/s3commonstyle.h"
#include "gdi/s3fontmanager.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/dialog/s3optionseventmodel.h"
#include "s3application.h"
#include "s3globaloptions.h"
#include "gdi/s3visualstyles.h"
#include "widget/button/s3checkbox.h"
#include "widget/notebook/s3notebook.h"
#include "widget/notebook/s3notebookbase.h"

#include <core/s3beeperror.h>
#include <core/s3commandhistory.h>
#include <core/s3language.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include "../../../support/testsupport.h"

#include <gtest/gtest.h>

#include <platform/uxtheme.h>

#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The trace callbacks in this file capture nothing and append here, one line of text each, so the
// content outlives a test. Whoever installs a callback clears it first.
QString g_traced;

// Each test gets its own settings directory and user file. SetUp() loads the options through
// start(), and open() shows the dialog on them. end(), start() and open() in that order play a
// restart: the dialog itself writes the installation's switches to the local file, while the
// user's options reach m_userFile only through end().
class OptionsDialog : public ::testing::TestWithParam<Look>
{
protected:
    // The order matters: look flag, settings directory and trace callback must stand before
    // start() reads the options for the first time.
    void SetUp() override
    {
        // The style the program installs at start, so the pictures show what a clerk sees.
        QApplication::setStyle(new s3CommonStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        // Flag 492 selects the native look and 491 the Qt look. As a member the scope outlives
        // TearDown(), so the dialog is still closed under the look it was opened in.
        m_flags = std::make_unique<TestFlagsScope>(std::initializer_list<int>{GetParam() == Look::Native ? 492 : 491});
        bool fatal = false;
        s3String error;
        ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(m_dir.filePath("local")), &fatal, &error))
            << qPrintable(error);
        m_userFile = m_dir.filePath(QStringLiteral("user.ini"));
        // Stands for a clerk who is logged in. A test that calls endSaving() before open() gets
        // the dialog in its "notLoggedIn" context instead.
        s3User::instance()->startSaving();
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { g_traced += line + "\n"; });
        start();
    }
    void TearDown() override
    {
        // The dialog goes first, while the options, the callback and the style it was opened with
        // are still in place.
        closeDialog();
        s3TestausProxy::instance()->setCallback(nullptr);
        s3User::instance()->endSaving();
        *glob::globalOptions() = s3GlobalOptions();
        // Both option objects belong to the whole process, so they return to their defaults here;
        // otherwise the next test would begin with what this clerk has set.
        glob::userOptions()->setDefaults();
        s3ApplyGlobalOptions();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // A new start of the program: the values as the files give them.
    void start()
    {
        *glob::globalOptions() = s3GlobalOptions();
        // Old values are dropped before loading. What a test reads after start() therefore comes
        // from the files or the defaults, not from memory left over from the run before.
        glob::userOptions()->setDefaults();
        s3LoadGlobalOptions();
        s3Settings user(s3String(m_userFile), 0, s3String());
        glob::userOptions()->load(user);
    }
    // The end of the program: the user's options go to the user's file.
    void end()
    {
        // Closes the dialog before saving, as a program does at its end. Only what the dialog has
        // already handed to the user's options is saved.
        closeDialog();
        s3Settings user(s3String(m_userFile), 0, s3String());
        glob::userOptions()->save(user);
        // start() reads the same file through a settings object of its own, so the values have to
        // be on disk by then.
        user.sync();
    }
    void open()
    {
        // Every call builds a new dialog from the current options. Clicks go to real widget
        // positions, so the window must be exposed before the tests use it.
        m_frame = s3OpenOptionsDialog(nullptr);
        ASSERT_NE(m_frame.data(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(m_frame)));
    }
    // May be called repeatedly: deleting the dialog clears the QPointer, and without a dialog only
    // leftover message boxes are looked for. Tests call it between rounds and TearDown() calls it
    // once more.
    void closeDialog()
    {
        if (!m_frame.isNull())
            delete m_frame.data();
        // The message boxes are windows apart from m_frame. The lookup is repeated after each
        // delete, so several open boxes of one name all go.
        for (const char* name : {"updateNumber", "optionen"})
            while (s3DocWindow* box = visibleDialog(QString::fromLatin1(name)))
                delete box;
        // Objects handed to deleteLater() would otherwise wait for an event loop to take them;
        // this destroys them now, before the next open() or start().
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    s3IWidget* widget(const QString& name) const { return s3FrameWidgetNamed(m_frame, name); }
    // Gives null for a widget of another kind as well as for a missing one, so pass it only names
    // that belong to check boxes.
    s3CheckBox* box(const QString& name) const { return dynamic_cast<s3CheckBox*>(widget(name)); }
    s3NoteBook* noteBook() const
    {
        for (QObject* o : m_frame->qObject()->findChildren<QObject*>())
            if (s3NoteBook* book = s3IWidget::toNoteBook(s3IWidgetOf(o)))
                return book;
        return nullptr;
    }
    // The page a widget lies on, brought to the front with a click on its tab.
    void showPageOf(s3IWidget* w)
    {
        // Finds the page by ancestry: the first page whose widget contains w is the one to bring
        // forward. A widget outside all pages runs through the loop without effect.
        s3NoteBook* book = noteBook();
        ASSERT_NE(book, nullptr);
        QTabBar* bar = book->noteBookBase()->tabBar();
        for (int i = 0; i < book->pageCount(); ++i) {
            s3NoteBookPage* page = book->page(i);
            if (!page->qWidget()->isAncestorOf(w->qWidget()))
                continue;
            if (book->currentPage() == page)
                return;
            // A click on the tab where the Qt tab bar shows; the native tab
            // control of the other look is asked directly.
            if (bar != nullptr && bar->isVisible())
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page->tabIndex()).center());
            else
                book->selectPage(page, false, false);
            // The page change may arrive through the event loop, so the click that follows has to
            // wait until the page is really in front.
            ASSERT_TRUE(waitFor([&] { return book->currentPage() == page; }, 2000)) << qPrintable(page->name());
            return;
        }
    }
    // Brings the widget's page forward by itself, so callers need not care where a switch lies. A
    // failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    void click(const QString& name)
    {
        s3IWidget* w = widget(name);
        ASSERT_NE(w, nullptr) << qPrintable(name);
        showPageOf(w);
        // Aims near the left edge at half height, (8, 10) for a widget 20 pixels high, because the
        // middle of a widely stretched check box can lie beyond its mark and text.
        QTest::mouseClick(clickTarget(w), Qt::LeftButton, Qt::NoModifier, QPoint(8, w->qWidget()->height() / 2));
        QCoreApplication::processEvents();
    }
    void type(const QString& name, const QString& text)
    {
        s3IWidget* w = widget(name);
        ASSERT_NE(w, nullptr) << qPrintable(name);
        showPageOf(w);
        QWidget* target = clickTarget(w);
        QTest::mouseClick(target, Qt::LeftButton);
        // The field is emptied with keys as a clerk would do it: End, then eight Backspaces. Old
        // content of up to eight characters is gone after that; a longer one would keep its
        // beginning.
        QTest::keyClick(target, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
    }
    void press(const char* button)
    {
        ASSERT_TRUE(clickButton(m_frame, button)) << button;
        QCoreApplication::processEvents();
    }
    // Hidden by the dialog's context: the widget or a page around it is stashed.
    bool stashed(const QString& name) const
    {
        // The climb starts at the widget itself and goes on to the top. Parents that are no
        // s3IWidget are passed over, and one stashed ancestor is enough.
        for (QObject* o = widget(name)->qWidget(); o != nullptr; o = o->parent())
            if (s3IWidget* w = s3IWidgetOf(o))
                if (w->isStashed())
                    return true;
        return false;
    }
    // Includes stashed boxes, so callers ask stashed() before clicking. Unnamed boxes are left out
    // and a name found twice counts once. The list keeps the order of findChildren(), which is
    // also the order of the clicks.
    QStringList checkBoxNames() const
    {
        QStringList names;
        for (QObject* o : m_frame->qObject()->findChildren<QObject*>())
            if (auto* b = dynamic_cast<s3CheckBox*>(s3IWidgetOf(o)))
                if (!b->name().isEmpty() && !names.contains(b->name()))
                    names << b->name();
        return names;
    }
    // Keyed by name, not by widget, so that the states of one dialog can be compared with those of
    // a later one.
    QMap<QString, bool> states(const QStringList& names) const
    {
        QMap<QString, bool> m;
        for (const QString& n : names)
            m[n] = box(n)->isChecked();
        return m;
    }
    static QString localPath() { return s3Settings::localSettingsDir() + QLatin1Char('/') + s3Settings::localFileName(); }
    // A missing file and an empty one both give an empty array; comparing two results shows
    // whether the bytes changed in between.
    QByteArray localFile() const
    {
        QFile f(localPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestFlagsScope> m_flags;
    // Holds the local settings as well as the user's file, and removes them with the fixture.
    QTemporaryDir m_dir;
    QString m_userFile;
    // Becomes null by itself when the dialog is deleted, from whatever side. That is why the tests
    // wait for "null or not visible" after a button that ends it.
    QPointer<s3DocWindow> m_frame;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, OptionsDialog, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// Coupled boxes: a click on one may change the other, so they do not simply flip.
const QStringList kCoupled{"useToolBarSmallIcons", "useToolBarLargeIcons", "useSyncObjSelTableHScroll", "USEDECIMAL2COMMA", "USEDECIMAL2POINT",
                           "useAutoAdjustColWidthEditableDoNothing", "useAutoAdjustColWidthEditableDoAdjust",
                           "useAutoAdjustColWidthEditableDoReset", "gotoCol1OnInsert"};

// What the boxes show just before OK becomes the expectation for the dialog after the restart, so
// the test needs no list of defaults.
TEST_P(OptionsDialog, EveryOptionSetByTheClerkHoldsOverARestartAndTheClientFollowsIt)
{
    open();
    EXPECT_EQ(m_frame->isNativeWindows(), GetParam() == Look::Native);
    const QStringList names = checkBoxNames();
    // Every switch and user option of the dialog.
    EXPECT_EQ(names.size(), 59) << qPrintable(names.join(' '));
    const QMap<QString, bool> before = states(names);
    for (const QString& name : names)
        if (!stashed(name))
            click(name);
    // Read after the whole round, not derived from the earlier states: with coupled boxes the
    // outcome depends on which was clicked last.
    const QMap<QString, bool> set = states(names);
    for (const QString& name : names)
        if (!kCoupled.contains(name) && !stashed(name)) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_NE(set[name], before[name]) << "a click flips the box";
        }
    // The eight values all differ, so two fields swapped on the way to the file or back would be
    // noticed.
    struct Number
    {
        const char* field;
        const char* text;
        int value;
    } numbers[] = {{"HORZSPACING", "11", 11}, {"VERTSPACING", "3", 3}, {"HORZENLARGE", "6", 6}, {"VERTENLARGE", "4", 4}, {"maxCmdHistory", "7", 7}, {"maxObjectHistory", "33", 33}, {"maxMaskObjectHistory", "9", 9}, {"saveIntervallObjectHistory", "12", 12}};
    for (const Number& n : numbers)
        type(n.field, n.text);
    screenshot(m_frame, (std::string("options_") + lookName(GetParam()) + "_set.png").c_str());
    // The page of the number typed last is in front at this point; the dialog must come back on
    // it.
    const s3String page = noteBook()->currentPage()->name();
    press("ID_OK");
    ASSERT_TRUE(waitFor([&] { return m_frame.isNull() || !m_frame->isVisible(); }, 3000));
    EXPECT_NE(localFile(), QByteArray()) << "the switches went to the local file";
    open();
    EXPECT_EQ(noteBook()->currentPage()->name(), page) << "the dialog opens on the page it was left on";
    EXPECT_EQ(s3DialogFieldValue(widget("vozuLocalIni")), localPath());

    // From here on only the files carry the settings: end() saves and start() wipes the memory
    // before it loads.
    end();
    start();
    open();
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_EQ(box(name)->isChecked(), set[name]);
    }
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.field);
        EXPECT_EQ(s3DialogFieldValue(widget(n.field)), QString::number(n.value));
    }
    // Each page as a clerk sees it.
    if (!qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS"))
        for (int i = 0; i < noteBook()->pageCount(); ++i) {
            s3NoteBookPage* p = noteBook()->page(i);
            noteBook()->selectPage(p, false, false);
            screenshot(m_frame, (std::string("options_") + lookName(GetParam()) + "_" + p->name().toStdString() + ".png").c_str());
        }

    // The client follows the values read at the new start.
    const s3GlobalOptions& o = *glob::globalOptions();
    EXPECT_EQ(o.horzIntercontrol, 11);
    s3CommandHistory* history = s3CommandHistory::instance();
    // The round of clicks has switched the history off. Further down it is turned on directly in
    // the options to try the limit too.
    ASSERT_FALSE(glob::userOptions()->useCmdHistory);
    // Ten entries are offered each time. Switched off, none is kept; switched on, the limit of 7
    // typed above leaves seven of the ten.
    for (bool on : {false, true}) {
        glob::userOptions()->useCmdHistory = on;
        history->clear(); // forgets the limit too: the user's options give it again
        glob::userOptions()->applyHistoryLimits();
        for (int i = 0; i < 10; ++i)
            history->prepend(s3String::number(i), s3String::number(i), false);
        EXPECT_EQ(history->entries().size(), on ? 7 : 0) << "the command history is kept as set, as long as set";
    }
    history->clear();
    EXPECT_EQ(s3BeepError(), o.useBeepError) << "no beep once it is switched off";
    EXPECT_EQ(glob::userOptions()->useEnter2Tab, o.useEnter2Tab) << "the keypad's Enter follows the switch";
    EXPECT_TRUE(useFontSingleEdit && useFontMultiEdit && useFontTableEdit);
    // A made-up press of the decimal key on the keypad. The function changes the event in place
    // and returns true when it did, so "." should read "," afterwards.
    QKeyEvent decimal(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    EXPECT_TRUE(s3RewriteKeypadKey(decimal));
    EXPECT_EQ(decimal.text(), QStringLiteral(",")) << "the decimal key types the comma chosen last";
    EXPECT_TRUE(set["USEDECIMAL2COMMA"]);
    EXPECT_FALSE(set["USEDECIMAL2POINT"]);
}

// The first part changes a switch, a user option and a number and then cancels; the second part
// has OK refuse a number.
TEST_P(OptionsDialog, CancelAndRefusedNumbersLeaveEveryFileAsItWas)
{
    open();
    const QByteArray file = localFile();
    click("USEBEEPERROR");
    click("useCmdHistory");
    type("maxCmdHistory", "3");
    press("ID_CANCEL");
    ASSERT_TRUE(waitFor([&] { return m_frame.isNull() || !m_frame->isVisible(); }, 3000));
    EXPECT_EQ(localFile(), file);
    EXPECT_TRUE(glob::globalOptions()->useBeepError);
    // The 3 typed above is dropped and the default of 15 stays.
    EXPECT_EQ(glob::userOptions()->maxCmdHistory, 15);
    EXPECT_FALSE(glob::userOptions()->isChanged());
    closeDialog();

    // A number that is none: the dialog stays, says so, and stores nothing at all.
    for (const char* bad : {"abc", "1,5", ""}) {
        SCOPED_TRACE(bad);
        open();
        // A valid change goes along with the bad number, to show that a refusal holds back the
        // switch as well.
        click("USEBEEPERROR");
        type("VERTSPACING", QString::fromLatin1(bad));
        press("ID_OK");
        // The refusal appears as a dialog of its own beside the options dialog, and closeDialog()
        // at the end of the round removes both.
        ASSERT_TRUE(waitFor([] { return visibleDialog(QStringLiteral("updateNumber")) != nullptr; }, 3000));
        EXPECT_TRUE(m_frame->isVisible());
        EXPECT_EQ(localFile(), file);
        EXPECT_TRUE(glob::globalOptions()->useBeepError);
        closeDialog();
    }
}

TEST_P(OptionsDialog, CoupledSwitchesDefaultsAndApplyWorkOnTheFields)
{
    open();
    // The order of the rows counts. Where one pair or group continues, the box expected to go off
    // is the one the row before switched on: the second row clears the large icons that the first
    // has set.
    struct Coupling
    {
        const char* click;
        const char* unchecked;
    } cases[] = {{"useToolBarLargeIcons", "useToolBarSmallIcons"},
                 {"useToolBarSmallIcons", "useToolBarLargeIcons"},
                 {"USEDECIMAL2POINT", "USEDECIMAL2COMMA"},
                 {"USEDECIMAL2COMMA", "USEDECIMAL2POINT"},
                 {"useAutoAdjustColWidthEditableDoAdjust", "useAutoAdjustColWidthEditableDoNothing"},
                 {"useAutoAdjustColWidthEditableDoReset", "useAutoAdjustColWidthEditableDoAdjust"},
                 {"useAutoAdjustColWidthEditableDoNothing", "useAutoAdjustColWidthEditableDoReset"}};
    for (const Coupling& c : cases) {
        SCOPED_TRACE(c.click);
        // A box that is already on is switched off first, so that the click under test is always
        // one that checks it.
        if (box(c.click)->isChecked())
            click(c.click);
        click(c.click);
        EXPECT_TRUE(box(c.click)->isChecked());
        EXPECT_FALSE(box(c.unchecked)->isChecked());
    }
    // Unchecking never touches another box.
    click("useAutoAdjustColWidthEditableDoNothing");
    // Nothing steps in for the box just cleared: all three column-width boxes may be off together,
    // unlike radio buttons.
    EXPECT_FALSE(box("useAutoAdjustColWidthEditableDoNothing")->isChecked());
    EXPECT_FALSE(box("useAutoAdjustColWidthEditableDoReset")->isChecked());

    struct Lock
    {
        const char* master;
        const char* locked;
    } locks[] = {{"MAYSERVERSETPOS", "gotoCol1OnInsert"}, {"useSyncObjSelColumnOrder", "useSyncObjSelTableHScroll"}};
    // One click on the master locks its partner and a second frees it, so each round leaves both
    // as it found them.
    for (const Lock& l : locks) {
        SCOPED_TRACE(l.master);
        EXPECT_FALSE(widget(l.locked)->isReadOnly());
        click(l.master);
        EXPECT_TRUE(widget(l.locked)->isReadOnly());
        const bool state = box(l.locked)->isChecked();
        click(l.locked);
        EXPECT_EQ(box(l.locked)->isChecked(), state) << "a read-only box stays";
        click(l.master);
        EXPECT_FALSE(widget(l.locked)->isReadOnly());
    }

    // Defaults only show; Apply stores and keeps the dialog open; Apply again writes nothing.
    const QByteArray file = localFile();
    // Two unsaved changes for the reset to undo: the box must show checked again and the spacing 8
    // instead of 20, with the file untouched.
    click("USEBEEPERROR");
    type("HORZSPACING", "20");
    press("ID_RESET");
    EXPECT_TRUE(box("USEBEEPERROR")->isChecked());
    EXPECT_EQ(s3DialogFieldValue(widget("HORZSPACING")), QStringLiteral("8"));
    EXPECT_EQ(localFile(), file);
    // The reset has checked the box again, so this click gives Apply a real difference to store.
    click("USEBEEPERROR");
    press("ID_APPLY");
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_FALSE(glob::globalOptions()->useBeepError);
    const QByteArray applied = localFile();
    EXPECT_NE(applied, file);
    // With the file gone, any write by the second Apply would bring it back, even one with the
    // same content.
    QFile::remove(localPath());
    press("ID_APPLY");
    EXPECT_FALSE(QFile::exists(localPath())) << "no change, no write";
}

TEST_P(OptionsDialog, WithoutTheUsersSettingsOnlyTheInstallationsSwitchesShowAndAreStored)
{
    // Must come before open(), since the tests expect the context of the dialog to be settled when
    // it is built.
    s3User::instance()->endSaving();
    open();
    EXPECT_TRUE(m_frame->eventModel()->screenContext().contains(QStringLiteral("notLoggedIn")));
    for (const char* user : {"useCmdHistory", "useColumnOrder", "useCustomColor", "maxCmdHistory"}) {
        SCOPED_TRACE(user);
        EXPECT_TRUE(stashed(user));
    }
    screenshot(m_frame, (std::string("options_") + lookName(GetParam()) + "_login.png").c_str());
    click("USEENTER2TAB");
    press("ID_OK");
    ASSERT_TRUE(waitFor([&] { return m_frame.isNull() || !m_frame->isVisible(); }, 3000));
    EXPECT_TRUE(glob::globalOptions()->useEnter2Tab);
    EXPECT_FALSE(glob::userOptions()->isChanged());
    // Reads the stored value through a fresh settings object. The fallback is false, so true can
    // only come from the file.
    EXPECT_TRUE(s3Settings(5, s3Literal("options")).readBool(s3Literal("useEnter2Tab"), false));
}

// Before the login the dialog comes from the client's own copies: an English
// session, American English among them, reads the English one.
TEST_P(OptionsDialog, BeforeTheLoginTheSessionsLanguageFindsItsLayout)
{
    // The language holds for the whole process and is put back at the end of the test.
    const s3String before = s3CurrentLanguage();
    const struct
    {
        const char* language;
        const char* title;
    } cases[] = {{"D", "Einstellungen"}, {"E", "Settings"}, {"A", "Settings"}};
    s3User::instance()->endSaving();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(s3SetLanguage(s3String(c.language), s3String()));
        // A new dialog for each language, because title and layout are taken when it is built.
        open();
        EXPECT_TRUE(m_frame->windowTitle().startsWith(QLatin1String(c.title))) << qPrintable(m_frame->windowTitle());
        closeDialog();
    }
    ASSERT_TRUE(s3SetLanguage(before, s3String()));
}

// The Qt look has no 3D switch: the window-position switch moves into its row.
// The look's visual-style flag follows the desktop when the switches are read
// and when they are applied.
TEST_P(OptionsDialog, TheAppearanceSwitchesAreLaidOutForTheLookAndApplyTakesTheVisualStyles)
{
    open();
    // The four share one pane: their tops in it give their rows.
    showPageOf(widget(QStringLiteral("USEMASKPOS")));
    // Tops are relative to the parent widget, so they may be compared only between switches on the
    // same pane.
    const auto top = [&](const char* name) { return widget(QString::fromLatin1(name))->geometry().y(); };
    if (GetParam() == Look::Qt) {
        EXPECT_TRUE(stashed("USE3DLOOK"));
        EXPECT_EQ(top("USEMASKPOS"), top("USEMSGMOVEAWAY"));
    } else {
        EXPECT_FALSE(stashed("USE3DLOOK"));
        EXPECT_LT(top("USEMASKPOS"), top("USE3DLOOK"));
        EXPECT_EQ(top("USE3DLOOK"), top("USEMSGMOVEAWAY"));
    }
    EXPECT_LT(top("USEMSGMOVEAWAY"), top("USEBEEPERROR"));
    screenshot(m_frame, (std::string("options_") + lookName(GetParam()) + "_general.png").c_str());

    const DWORD themed = GetThemeAppProperties();
    // Each round sets the desktop one way for Apply and the other way for the restart. With on =
    // false, Apply must find the styles off and start() must find them on again; the second round
    // runs the reverse.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        SetThemeAppProperties(on ? themed : 0);
        press("ID_APPLY");
        EXPECT_EQ(s3VisualStylesActive(), on);
        SetThemeAppProperties(on ? 0 : themed);
        start();
        EXPECT_EQ(s3VisualStylesActive(), !on) << "read again at the next start";
    }
    // Desktop setting and flag go back together, because the flag changes only when options are
    // read or applied.
    SetThemeAppProperties(themed);
    s3LoadGlobalOptions();
    EXPECT_TRUE(s3VisualStylesActive());
}

// Hand-edited values that make no sense: the default, with a trace naming them.
TEST(GlobalOptions, DamagedValuesGiveTheirDefaultsWithATrace)
{
    TestFlagsScope flags;
    QTemporaryDir dir;
    bool fatal = false;
    s3String error;
    ASSERT_TRUE(s3Settings::initLocalSettingsDir(s3String(dir.filePath("local")), &fatal, &error));
    {
        // The inner block ends this settings object before s3LoadGlobalOptions() reads the values.
        s3Settings s(5, s3Literal("options"));
        // Good and bad values are mixed so that one damaged entry is seen not to spoil its
        // neighbours. "1" and "FALSE" are both valid spellings of a switch.
        s.writeString(s3Literal("use3DLook"), s3Literal("vielleicht"));
        s.writeString(s3Literal("useEnter2Tab"), s3Literal("1"));
        s.writeString(s3Literal("useBeepError"), s3Literal("FALSE"));
        s.beginGroup(s3Literal("font_dlg"));
        s.writeString(s3Literal("horz_intercontrol"), s3Literal("-5"));
        s.writeString(s3Literal("vert_intercontrol"), s3Literal("zwei"));
        s.writeString(s3Literal("vert_intracontrol"), s3Literal("7"));
    }
    g_traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { g_traced += line + "\n"; });
    s3LoadGlobalOptions();
    s3TestausProxy::instance()->setCallback(nullptr);
    const s3GlobalOptions& o = *glob::globalOptions();
    EXPECT_TRUE(o.use3DLook);
    EXPECT_TRUE(o.useEnter2Tab);
    EXPECT_FALSE(o.useBeepError);
    // "-5" is a number but no usable distance, so it falls back to 8 just as the word "zwei" falls
    // back to 2; the valid 7 is kept.
    EXPECT_EQ(o.horzIntercontrol, 8);
    EXPECT_EQ(o.vertIntercontrol, 2);
    EXPECT_EQ(o.vertIntracontrol, 7);
    // The trace has to give the key together with the text as it stood in the file.
    for (const char* key : {"use3DLook='vielleicht'", "horz_intercontrol='-5'", "vert_intercontrol='zwei'"})
        EXPECT_TRUE(g_traced.contains(QLatin1String(key))) << key << "\n"
                                                           << qPrintable(g_traced);
    *glob::globalOptions() = s3GlobalOptions();
    s3ApplyGlobalOptions();
}

TEST(GlobalOptions, TheSecondTableColourComesFromItsPaletteOrIsAWindowsColour)
{
    // 2, 10 and 11 pick a light and dark pair from the palette. Other numbers are Windows colours
    // with red in the lowest byte, so 255 is pure red. Text that is no number ends up as 0, black.
    struct Case
    {
        const char* option;
        QColor light, dark;
    } cases[] = {{"2", QColor(255, 255, 192), QColor(224, 224, 160)},
                 {"10", QColor(243, 240, 226), QColor(211, 208, 194)},
                 {"11", QColor(221, 238, 255), QColor(189, 206, 224)},
                 {"0", QColor(0, 0, 0), QColor(1, 2, 3)},
                 {"255", QColor(255, 0, 0), QColor(1, 2, 3)},
                 {"kaputt", QColor(0, 0, 0), QColor(1, 2, 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        glob::userOptions()->tableBkgndColorEdit2 = s3String(c.option);
        // The dark colour starts at 1, 2, 3 as a marker. The last three rows expect it back
        // unchanged, since a plain Windows colour brings no dark partner.
        QColor light, dark(1, 2, 3);
        s3TableBkgndColor2(false, light, dark);
        EXPECT_EQ(light, c.light);
        EXPECT_EQ(dark, c.dark);
    }
    QColor colour;
    EXPECT_FALSE(s3TableBkgndColor2Pair(12, colour, true));
    glob::userOptions()->setDefaults();
}

} // namespace

// The dialog is as wide as its eight tabs in either language: whichever page
// is chosen, every tab shows its whole text and the strip never scrolls
// (a scrolled strip cuts the tab at its start).
TEST_P(OptionsDialog, EveryTabShowsWholeWhicheverPageIsChosen)
{
    const s3String before = s3CurrentLanguage();
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(s3SetLanguage(s3String(language), s3String()));
        open();
        s3NoteBook* book = noteBook();
        ASSERT_NE(book, nullptr);
        // The native tab control is a window of its own: its tab bar is found on the dialog's window.
        QTabBar* bar = nullptr;
        // Searches all widgets of the application and keeps a visible tab bar in the dialog's own
        // window, which excludes those of other windows.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* b = qobject_cast<QTabBar*>(w))
                if (b->isVisible() && b->window() == shownWidget(m_frame)->window())
                    bar = b;
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->count(), 8) << "every page shows once the user's settings are there";
        // First, last, first again: choosing the last tab could scroll the strip, and the return
        // shows whether the first tab is whole afterwards.
        for (int chosen : {0, bar->count() - 1, 0}) {
            SCOPED_TRACE(chosen);
            // The position of a page in the notebook need not equal its tab's, so the page is
            // found by tabIndex().
            for (int i = 0; i < book->pageCount(); ++i)
                if (book->page(i)->tabIndex() == chosen)
                    book->selectPage(book->page(i), false, false);
            // Lets the strip lay itself out and scroll, if it is going to, before the tabs are
            // measured.
            QApplication::processEvents();
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                // right() is the last pixel inside the tab, so it must stay below the width: in a
                // strip 800 wide the last tab may end at 799.
                EXPECT_TRUE(tab.left() >= 0 && tab.right() < bar->width())
                    << qPrintable(bar->tabText(i)) << " at " << tab.left() << ".." << tab.right() << " of "
                    << bar->width();
            }
        }
        screenshot(m_frame, (std::string("options_") + lookName(GetParam()) + "_tabs_" + language + ".png").c_str());
        // The old dialog has to be gone before the next language opens its own, as open() simply
        // overwrites m_frame.
        closeDialog();
    }
    ASSERT_TRUE(s3SetLanguage(before, s3String()));
}
