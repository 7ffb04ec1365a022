/*
 * Shows, checks and applies the program's options in a dialog built from a layout file. One
 * function, transfer, walks the same tables of fields in every mode, so that a field, its variable
 * and its reset value stay together. s3OpenOptionsDialog builds the window, initWidgets fills it
 * and hides what the look or a missing login rules out, and buttonPressed runs Check before Apply
 * because Apply converts numbers without testing them. m_changed carries from transfer to
 * buttonPressed whether a global option was altered.
 */
#include "model/dialog/s3optionseventmodel.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "dialog/s3dialogbuttons.h"
#include "dialog/s3messagebox.h"
#include "event/s3event.h"
#include "event/s3screencontext.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3griddata.h"
#include "s3globaloptions.h"
#include "widget/s3servicefunctions.h"
#include "gdi/s3visualstyles.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbuttoncolor.h"
#include "widget/notebook/s3notebook.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Decides whether the user's own options take part: when false, transfer leaves them out and
// prepareDialog adds the word "notLoggedIn", which the layout's pages test.
bool userSettingsAvailable()
{
    return s3User::instance()->isSaving();
}

s3String portText(int port)
{
    // 65535 is the highest port and is shown as a plain number; 65536 gives a message with both
    // the value and the limit.
    if (port >= 65536)
        return s3GetMessageText(9495).arg(port).arg(65535);
    return s3String::number(port);
}

// The server delivers the layout with its others; before a login (or from a
// server that has none) the client's copy of the same layout serves.
s3String layoutSource()
{
    const s3String fromServer = s3TempFilePath(s3Literal("var/w32lay/") + s3CurrentLanguageDir() +
                                               s3Literal("optionen.lay"));
    if (QFileInfo(fromServer).isFile())
        return fromServer;
    // The client's copies: the session's language, else English for any
    // language but German (as the server sends its pages), else German.
    QStringList folders{s3CurrentLanguageDir()};
    if (s3CurrentLanguage() != QLatin1String("D"))
        folders.append(QStringLiteral("E/"));
    for (const QString& folder : folders) {
        const s3String own = s3Literal(":/layouts/") + folder + s3Literal("optionen.lay");
        if (QFileInfo(own).isFile())
            return own;
    }
    // Reached when no copy was found in the folders tried. This path is not tested, so the
    // function returns a path even if no file is there.
    return s3Literal(":/layouts/optionen.lay");
}

} // namespace

s3OptionsEventModel::s3OptionsEventModel() = default;

s3OptionsEventModel::~s3OptionsEventModel() = default;

s3IWidget* s3OptionsEventModel::field(const char* name) const
{
    return s3FrameWidgetNamed(aktFrame(), QString::fromLatin1(name));
}

s3NoteBook* s3OptionsEventModel::noteBook() const
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return nullptr;
    // The notebook is found by its type, not by a name: the first one among all the window's
    // descendants is taken.
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        if (s3NoteBook* book = s3IWidget::toNoteBook(s3IWidgetOf(object)))
            return book;
    return nullptr;
}

// Moves one switch between its variable and its check box. If the layout has no such box, the
// variable is left alone in every mode. Check falls to the default branch, since a check box
// cannot hold an invalid value.
void s3OptionsEventModel::transferCheckBox(const char* name, bool& value, bool reset, int mode)
{
    auto* box = dynamic_cast<s3CheckBox*>(field(name));
    if (box == nullptr)
        return;
    switch (mode) {
    case Show:
        box->setChecked(value);
        break;
    case ShowDefaults:
        box->setChecked(reset);
        break;
    case Apply:
        // Only a real difference raises m_changed, so pressing OK without an edit counts as no
        // change.
        if (box->isChecked() != value) {
            value = box->isChecked();
            m_changed = true;
        }
        break;
    default:
        break;
    }
}

// Returns false only in Check mode, for text that is not a decimal integer within the range of
// int: " 15 " passes after trimming, while "15x" and an empty field fail. A field missing from the
// layout returns true, so that it does not block the dialog.
bool s3OptionsEventModel::transferNumber(const char* name, int& value, int reset, int mode)
{
    s3IWidget* w = field(name);
    if (w == nullptr)
        return true;
    if (mode == Show || mode == ShowDefaults) {
        w->setText(s3String::number(mode == Show ? value : reset));
        return true;
    }
    const s3String text = s3DialogFieldValue(w).trimmed();
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (mode == Check) {
        if (ok)
            return true;
        w->setFocus(Qt::OtherFocusReason);
        s3ErrorBox(this, s3Literal("updateNumber"), s3Literal("%1: '%2'").arg(s3GetMessageText(4497), text), false);
        s3BeepError();
        return false;
    }
    // ok is not looked at here: toInt gives 0 for unreadable text, so a Check pass must have
    // succeeded before Apply.
    if (number != value) {
        value = number;
        m_changed = true;
    }
    return true;
}

// The option is kept as text and becomes a number only for the colour button, where text that is
// not a number turns into 0. A widget of another type shows the text itself. Apply reads the
// widget's text in both cases.
void s3OptionsEventModel::transferColorIndex(const char* name, s3String& value, const s3String& reset, int mode)
{
    s3IWidget* w = field(name);
    if (w == nullptr)
        return;
    auto* button = dynamic_cast<s3PushButtonColor*>(w);
    if (mode == Show || mode == ShowDefaults) {
        const s3String shown = mode == Show ? value : reset;
        if (button != nullptr)
            button->setColor(s3ColorFromColorRef(COLORREF(shown.trimmed().toInt())));
        else
            w->setText(shown);
        return;
    }
    if (mode == Apply) {
        const s3String chosen = w->text().trimmed();
        if (chosen != value) {
            value = chosen;
            m_changed = true;
        }
    }
}

void s3OptionsEventModel::transferText(const char* name, const s3String& text)
{
    if (s3IWidget* w = field(name))
        w->setText(text);
}

void s3OptionsEventModel::setFieldReadOnly(const char* name, bool readOnly)
{
    if (s3IWidget* w = field(name))
        w->setReadOnly(readOnly);
}

// Runs one mode over all the fields. m_changed is cleared first, so after Apply it speaks for that
// pass alone. False comes only from Check, at the first bad number, and the fields after it are
// then not looked at.
bool s3OptionsEventModel::transfer(int mode)
{
    m_changed = false;
    s3GlobalOptions& o = *glob::globalOptions();
    const bool flag401 = glob::testFlag(401);
    // Each entry holds a pointer to member, so o.*s.member is the option itself and Apply writes
    // straight into the global options.
    for (const s3GlobalSwitch& s : s3GlobalSwitches())
        transferCheckBox(s.field, o.*s.member, s.reset, mode);
    if (mode == Apply) {
        s3SetVisualStylesActive(s3IsThemeActive());
        s3ApplyGlobalOptions();
    }
    // Runs in every mode; outside Apply it passes on the value that was already stored.
    s3SetUseBeepError(o.useBeepError);

    struct Switch
    {
        const char* field;
        bool* value;
        bool reset;
    };
    // Unlike the global tables, the user tables hold plain addresses, so they are built on each
    // call from the user options fetched below.
    struct Number
    {
        const char* field;
        int* value;
        int reset;
    };
    for (const s3GlobalSpacing& n : s3GlobalSpacings())
        if (!transferNumber(n.field, o.*n.member, n.reset, mode))
            return false;

    if (userSettingsAvailable()) {
        // The global result is set aside so that m_changed can count user options alone, and it is
        // put back at the end of the block. If only useTreeToolTips changes, for example, the user
        // options are marked as changed, but buttonPressed sees false and does not transfer the
        // global options.
        const bool globalChanged = m_changed;
        m_changed = false;
        s3UserOptions& u = *glob::userOptions();
        const Number numbers[] = {
            {"maxCmdHistory", &u.maxCmdHistory, 15},
            {"maxObjectHistory", &u.maxObjectHistory, 50},
            {"maxMaskObjectHistory", &u.maxMaskObjectHistory, 20},
            {"saveIntervallObjectHistory", &u.saveIntervallObjectHistory, 20},
        };
        const Switch options[] = {
            {"useCmdHistory", &u.useCmdHistory, true},
            {"useObjectHistory", &u.useObjectHistory, true},
            {"USEUSERNAMEINTITLE", &u.useUserNameInTitle, false},
            {"USEMANDANTINTITLE", &u.useMandantInTitle, false},
            {"USEOBJECTINFOINTITLE", &u.useObjectInfoInTitle, true},
            {"useColumnOrder", &u.useColumnOrder, true},
            {"useTableToolTips", &u.useTableToolTips, true},
            {"gotoCol1OnInsert", &u.gotoCol1OnInsert, false},
            {"useSyncObjSelColumnOrder", &u.useSyncObjSelColumnOrder, true},
            {"useSyncObjSelColumnWidth", &u.useSyncObjSelColumnWidth, true},
            {"useSyncObjSelTableHScroll", &u.useSyncObjSelTableHScroll, true},
            {"useTableRowNumbersInDBMask", &u.useRowTableNumbersInDBMask, flag401},
            {"useHeadingInGetMinColWidth", &u.useHeadingInGetMinColWidth, false},
            {"useAutoAdjustColWidthInScreens", &u.useAutoAdjustColWidthInScreens, true},
            {"useAutoAdjustColWidthInInfoSys", &u.useAutoAdjustColWidthInfoSys, true},
            {"useAutoAdjustColWidthInObjSel", &u.useAutoAdjustColWidthInObjSel, true},
            {"useAutoAdjustColWidthEditableDoNothing", &u.useAutoAdjustColWidthEditableDoNothing, true},
            {"useAutoAdjustColWidthEditableDoAdjust", &u.useAutoAdjustColWidthEditableDoAdjust, false},
            {"useAutoAdjustColWidthEditableDoReset", &u.useAutoAdjustColWidthEditableDoReset, false},
            {"useDBObjectToolTips", &u.useDBObjectToolTips, true},
            {"useTreeOpenSingleClick", &u.useTreeOpenSingleClick, true},
            {"useTreeToolTips", &u.useTreeToolTips, true},
            {"useChartToolTips", &u.useChartToolTips, true},
            {"useChartDlgFont", &u.useChartDlgFont, true},
            {"drawGroupLineAsBar", &u.drawGroupLineAsBar, true},
            {"useCustomColor", &u.useCustomColor, true},
            {"useValueColor", &u.useValueColor, true},
            {"useDialogBkgndColor", &u.useDialogBkgndColor, true},
            {"useToolBarBkgndColor", &u.useToolBarBkgndColor, true},
            {"useStatusLineBkgndColor", &u.useStatusLineBkgndColor, true},
            {"useChartBkgndColor", &u.useChartBkgndColor, true},
            {"useTableBkgndColor", &u.useTableBkgndColor, true},
            {"useTableColorLabels", &u.useTableColorLabels, true},
            {"useTableColorHeadings", &u.useTableColorHeadings, true},
            {"useGroupLineColor", &u.useGroupLineColor, true},
            {"useCalendarColor", &u.useCalendarColor, true},
            {"useTableBkgndColor2InDBMask", &u.useTableBkgndColor2InDBMask, flag401},
            {"useTableBkgndColor2InObjSel", &u.useTableBkgndColor2InObjSel, flag401},
        };
        // The order of the dialog's table: the history switches before their limits.
        transferCheckBox(options[0].field, *options[0].value, options[0].reset, mode);
        // Check stops at the first bad number, so this order also decides which field gets the
        // focus and the message.
        if (!transferNumber(numbers[0].field, *numbers[0].value, numbers[0].reset, mode))
            return false;
        transferCheckBox(options[1].field, *options[1].value, options[1].reset, mode);
        for (int i = 1; i < 4; ++i)
            if (!transferNumber(numbers[i].field, *numbers[i].value, numbers[i].reset, mode))
                return false;
        // Starts at 2 because entries 0 and 1 were handled above by fixed index. New switches
        // belong after those two, or the history switches lose their place before their limits.
        for (size_t i = 2; i < sizeof options / sizeof *options; ++i)
            transferCheckBox(options[i].field, *options[i].value, options[i].reset, mode);
        transferColorIndex("tableBkgndColorEdit2", u.tableBkgndColorEdit2, s3Literal("1"), mode);
        if (mode == Apply && m_changed) {
            u.setChanged(true);
            // The history limits are applied only after the new numbers have been stored above.
            u.applyHistoryLimits();
        }
        m_changed = globalChanged;
    }

    // In Show mode the two dependent fields follow the stored options. ShowDefaults unlocks both
    // without looking at those, as the boxes then show reset values that are not stored yet;
    // useSyncObjSelColumnOrder, for one, resets to true.
    if (mode == Show) {
        setFieldReadOnly("useSyncObjSelTableHScroll", !glob::userOptions()->useSyncObjSelColumnOrder);
        setFieldReadOnly("gotoCol1OnInsert", !o.mayServerSetPos);
    } else if (mode == ShowDefaults) {
        setFieldReadOnly("useSyncObjSelTableHScroll", false);
        setFieldReadOnly("gotoCol1OnInsert", false);
    }
    return true;
}

void s3OptionsEventModel::fillInfoFields()
{
    transferText("vozuLocalIni", QDir(s3Settings::localSettingsDir()).filePath(s3Settings::localFileName()));
    // Without a command overview model both pipe fields keep the text the layout gave them.
    if (commandOverviewEventModel::instance() != nullptr) {
        transferText("cmdPipeName", commandOverviewEventModel::cmdPipeName());
        transferText("isCmdPipeRunning", s3BoolText(commandOverviewEventModel::isCmdPipeReady()));
    }
    // The session keeps one DDE server name so far; the second field stays empty.
    transferText("ddeserverName1", glob::session()->ddeServerName());
    if (s3CommandManager* manager = s3CommandManager::instance()) {
        if (!glob::testFlag(430))
            transferText("sessionName", s3String(qEnvironmentVariable("SESSIONNAME")));
        transferText("screenEditorPortOffset", s3String::number(manager->screenEditorPortOffset()));
        // The base and the resulting port go through portText, since a sum can pass the port
        // limit; the offset above is shown as a bare number.
        transferText("screenEditorPortBase", portText(manager->screenEditorPortBase()));
        transferText("screenEditorPortToUse", portText(manager->screenEditorPort()));
    }
}

// Hides fields that do not suit the look by giving them a condition that fails. With native
// windows the context lacks the word "QtGUI" and the field asks for it; in the Qt look the context
// has the word and the fields ask for its absence. The conditions and the context must both be set
// before the stash is executed, because that is when the fields are shown or hidden.
void s3OptionsEventModel::prepareDialog()
{
    s3DocWindow* frame = aktFrame();
    s3NoteBook* book = noteBook();
    if (frame == nullptr || book == nullptr)
        return;
    QStringList words;
    QStringList fields;
    s3String condition;
    if (useNativeWindows()) {
        fields << QStringLiteral("USEREADONLYBACKGROUNDCOLOR");
        condition = s3Literal("QtGUI");
    } else {
        words << QStringLiteral("QtGUI");
        fields << QStringLiteral("USE3DLOOK") << QStringLiteral("useToolBarCollapsed");
        if (userSettingsAvailable())
            fields << QStringLiteral("useChartDlgFont") << QStringLiteral("useChartToolTips")
                   << QStringLiteral("useChartBkgndColor");
        fields << QStringLiteral("USEREADONLYBACKGROUNDCOLOR");
        condition = s3Literal("-QtGUI");
    }
    for (const QString& name : fields) {
        s3IWidget* w = s3FrameWidgetNamed(frame, name);
        s3GridData* data = s3LayoutDataOf(w);
        // A field whose layout already names a condition keeps that one.
        if (data == nullptr || !data->scope.isEmpty())
            continue;
        data->scope = condition;
        frame->addToStash(w);
    }
    // Where the Qt look hides the 3D switch, the window-position switch takes its row.
    if (fields.contains(QStringLiteral("USE3DLOOK"))) {
        s3GridData* look = s3LayoutDataOf(s3FrameWidgetNamed(frame, QStringLiteral("USE3DLOOK")));
        s3GridData* maskPos = s3LayoutDataOf(s3FrameWidgetNamed(frame, QStringLiteral("USEMASKPOS")));
        // Moves only a switch at row 0, and only to a row of 1 or more, so a layout that gives the
        // window-position switch its own row is left as it is.
        if (look != nullptr && maskPos != nullptr && look->row >= 1 && maskPos->row == 0)
            maskPos->row = look->row;
    }
    if (!userSettingsAvailable())
        words << QStringLiteral("notLoggedIn");
    setScreenContextUser(s3ScreenContext(s3String(words.join(QLatin1Char(' ')))));
    // The user's pages name their condition in the layout ("-notLoggedIn").
    frame->addToStash(book);
    frame->executeStashAndUnstash();
    selectRememberedPage();
}

// An empty name, or one that no page bears, leaves the current page as it is.
void s3OptionsEventModel::selectRememberedPage()
{
    s3NoteBook* book = noteBook();
    const s3String page = glob::userOptions()->lastPage();
    if (book != nullptr && !page.isEmpty())
        if (s3NoteBookPage* remembered = book->pageByName(page))
            book->selectPage(remembered, false, false);
}

void s3OptionsEventModel::initWidgets()
{
    simpleEventModel::initWidgets();
    // The lookup is installed before transfer(Show) gives the button its first colour.
    if (auto* button = dynamic_cast<s3PushButtonColor*>(field("tableBkgndColorEdit2")))
        button->setColorLookup(
            [](int index, QColor& color, bool main) { return s3TableBkgndColor2Pair(index, color, main); });
    transfer(Show);
    fillInfoFields();
    prepareDialog();
    // The flag locks these switches against the user, but transfer still shows and reads them.
    if (glob::testFlag(291))
        for (const char* name :
             {"useAutoAdjustColWidthInScreens", "useAutoAdjustColWidthInInfoSys", "useAutoAdjustColWidthInObjSel"})
            setFieldReadOnly(name, true);
}

// The page is kept by name, which is what selectRememberedPage searches for, so a change in the
// order of pages does no harm. Without a notebook or a current page the old name stays.
void s3OptionsEventModel::rememberPage()
{
    if (s3NoteBook* book = noteBook())
        if (s3IWidget* page = book->currentPage())
            glob::userOptions()->setLastPage(page->name());
}

bool s3OptionsEventModel::canClose(s3DocWindow* frame)
{
    rememberPage();
    // Called for its effects only: the base class's answer is not used, so this model does not
    // refuse to close.
    simpleEventModel::canClose(frame);
    return true;
}

// OK goes on to the base class, which handles the dialog's end. A failed check, ID_APPLY and
// ID_RESET return true before that point, so the dialog stays open.
bool s3OptionsEventModel::buttonPressed(const s3String& name)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(s3Literal("s3OptionsEventModel") + s3Literal(" button '%1'").arg(name));
    const bool ok = name == QLatin1String("ID_OK");
    if (ok || name == QLatin1String("ID_APPLY")) {
        // All fields are checked before any is written, so one bad number leaves every option as
        // it was.
        if (!transfer(Check))
            return true;
        transfer(Apply);
        if (m_changed)
            s3TransferGlobalOptions(true);
        if (!ok)
            return true;
    } else if (name == QLatin1String("ID_RESET")) {
        // Fills the widgets only; the options themselves change when OK or Apply follows.
        transfer(ShowDefaults);
        return true;
    }
    if (resultIdOfName(name) != 0)
        rememberPage();
    return simpleEventModel::buttonPressed(name);
}

// Keeps fields that depend on each other in step while the user clicks. The read-only rules are
// those of transfer in Show mode, but they follow the box on the screen and not the stored option.
// Each event still goes on to the base class.
void s3OptionsEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(s3Literal("s3OptionsEventModel") +
                                          s3Literal(" event %1 '%2'").arg(s3EventTypeName(event.type()), event.fieldName()));
    if (event.type() == s3EventChecked) {
        auto* box = dynamic_cast<s3CheckBox*>(event.widget());
        const s3String name = event.fieldName();
        if (box != nullptr && !name.isEmpty()) {
            const bool on = box->isChecked();
            auto uncheck = [this](const char* other) {
                if (auto* b = dynamic_cast<s3CheckBox*>(field(other)))
                    b->setChecked(false);
            };
            if (name == QLatin1String("useSyncObjSelColumnOrder"))
                setFieldReadOnly("useSyncObjSelTableHScroll", !on);
            else if (name == QLatin1String("MAYSERVERSETPOS"))
                setFieldReadOnly("gotoCol1OnInsert", !on);
            // Only ticking a box clears the others of its group; unticking does nothing here, so a
            // group can end with no box ticked.
            if (on) {
                // Rows have three places, and a pair fills the last with nullptr, which both loops
                // below skip.
                static const char* const exclusive[][3] = {
                    {"useToolBarLargeIcons", "useToolBarSmallIcons", nullptr},
                    {"USEDECIMAL2POINT", "USEDECIMAL2COMMA", nullptr},
                    {"useAutoAdjustColWidthEditableDoNothing", "useAutoAdjustColWidthEditableDoAdjust",
                     "useAutoAdjustColWidthEditableDoReset"},
                };
                // Ticking useAutoAdjustColWidthEditableDoAdjust, for example, unticks the
                // DoNothing and DoReset boxes. If an unticked box raises an event of its own, that
                // event finds the box off and does not get this far, so the boxes cannot set each
                // other off in a circle.
                for (const auto& group : exclusive)
                    for (const char* member : group)
                        if (member != nullptr && name == QLatin1String(member))
                            for (const char* other : group)
                                if (other != nullptr && other != member)
                                    uncheck(other);
            }
        }
    }
    simpleEventModel::recvEvent(event);
}

// Opens the dialog, modal when a parent model is given, and returns its window, or null when it
// could not be built.
s3DocWindow* s3OpenOptionsDialog(s3EventModel* parentModel)
{
    auto* model = new s3OptionsEventModel;
    s3DialogFactory factory(layoutSource(),
                            s3DialogFactory::EndModelOnFailure | (parentModel ? s3DialogFactory::StartModal : 0),
                            parentModel);
    s3EventModel* built = model;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    // EndModelOnFailure leaves the failed model to the factory, so it is not touched again here.
    if (frame == nullptr)
        return nullptr;
    // Needs the finished window, because it looks the fields up by name. It runs before the window
    // is shown, so that values and hidden fields are settled by then.
    model->initWidgets();
    s3ConnectDialogButtons(frame, model);
    s3CenterWindow(frame, parentModel);
    s3ShowDialog(frame, s3Literal("optionen"), nullptr);
    // The Qt look's tab widget turns to its first page when it is shown.
    model->selectRememberedPage();
    return frame;
}
