// The small services of every event model: help, the shell, the wait cursor,
// the screen rights and the about box.
#include "model/s3eventmodel.h"

#include "commands/s3commandmanager.h"
#include "dialog/s3dialogbuttons.h"
#include "dialog/s3messagebox.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "frame/s3layoutsize.h"
#include "layout/s3dialogfactory.h"
#include "model/s3enddialog.h"
#include "widget/image/s3bitmappane.h"
#include "widget/table/s3table.h"

#include <core/s3appidentity.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3shellopen.h>
#include <core/s3useroptions.h>

#include <QWidget>

void s3EventModel::requestHelp(const s3String& key)
{
    // Without a command manager the request has no effect.
    if (s3CommandManager* manager = s3CommandManager::instance())
        manager->requestHelp(this, s3Literal("HELP_CONTEXT_EGAL"), s3String(), s3String(), key, s3String(), false);
}

bool s3EventModel::shellOpen(const s3String& fileOrUrl, const s3String& parameters)
{
    // Events are off during the call and come on again whether it succeeds or fails, before the
    // error box appears. The flag given to startEvents is true only on failure.
    stopEvents();
    s3String errorText;
    const bool ok = s3ShellOpen(this, fileOrUrl, s3String(), parameters, s3String(), 0, &errorText);
    startEvents(!ok);
    if (!ok)
        s3ErrorBox(this, s3Literal("ShellOpen"), fileOrUrl + s3Literal(": ") + errorText, true);
    return ok;
}

void s3EventModel::setEditTableForbidden(bool forbidden)
{
    // Remembered even when there is no table yet; an existing table is told at once, with the
    // meaning reversed.
    m_editTableForbidden = forbidden;
    if (m_table.m_widget != nullptr)
        m_table.m_widget->setRowsAppendable(!forbidden);
}

s3String s3EventModel::helpText() const
{
    const s3DocWindow* frame = aktFrame();
    // The current frame's own text comes first; the model's text stands in when there is no frame
    // or its text is empty.
    return frame != nullptr && !frame->helpText().isEmpty() ? frame->helpText() : m_helpText;
}

s3String s3EventModel::helpTextCust() const
{
    const s3DocWindow* frame = aktFrame();
    return frame != nullptr && !frame->helpTextCust().isEmpty() ? frame->helpTextCust() : m_helpTextCust;
}

// Counts nested waits: mode 1 adds one, mode 2 takes one away, mode 3 ends them all. After 1, 1, 2
// the count is 1 and the wait cursor stays; one more 2 brings back the arrow. Other modes do
// nothing.
void s3EventModel::updateWaitCursor(int mode)
{
    switch (mode) {
    case 1: ++m_waitCursorCount; break;
    case 2:
        // The count must not go below zero, or the next mode 1 would only bring it back to 0 and
        // show no wait cursor.
        if (m_waitCursorCount < 1)
            return;
        --m_waitCursorCount;
        break;
    case 3:
        if (m_waitCursorCount < 1)
            return;
        m_waitCursorCount = 0;
        break;
    default: return;
    }
    // Both looks' frames are widgets on the screen: the cursor is set on them.
    if (m_waitCursorCount < 1) {
        for (s3DocWindow* frame : allFrames()) {
            // The arrow again, also where the window on the screen is not the frame's widget.
            frame->setCursor(QCursor(Qt::ArrowCursor));
            // Drops the widget's own cursor, so that it takes its parent's again.
            if (QWidget* widget = frame->qWidget())
                widget->unsetCursor();
        }
        return;
    }
    // The busy cursor tells the user that the current frame still takes events, the wait cursor
    // that it doesn't. The choice is made afresh on each call that leaves a wait open.
    m_cursor = QCursor(isAktFrameEventsOn() ? Qt::BusyCursor : Qt::WaitCursor);
    for (s3DocWindow* frame : allFrames())
        frame->setCursor(m_cursor);
}

namespace {
// The two group-line options hold their own values again however the box ends.
class GroupLineOptions
{
public:
    // The initializers save the user's values before the body overwrites them.
    GroupLineOptions() : m_color(glob::userOptions()->useGroupLineColor), m_bar(glob::userOptions()->drawGroupLineAsBar)
    {
        glob::userOptions()->useGroupLineColor = false;
        glob::userOptions()->drawGroupLineAsBar = true;
    }
    // Runs on every way out of showAboutBox, also when no dialog could be created.
    ~GroupLineOptions()
    {
        glob::userOptions()->useGroupLineColor = m_color;
        glob::userOptions()->drawGroupLineAsBar = m_bar;
    }

private:
    bool m_color;
    bool m_bar;
};

const char* const kLegalNotice = "This program is protected by copyright law and international treaties.";
} // namespace

// Builds the about box from its layout and a list of variables, then shows it. The result is null
// when the dialog could not be created.
s3DocWindow* s3EventModel::showAboutBox()
{
    const s3Session* session = glob::session();
    s3String version = s3ClientVersion();
    // The server's build is added in brackets only when the session knows it.
    if (!session->serverBuildInfo().isEmpty())
        version += s3Literal("    (%1: %2)").arg(s3GetMessageText(3547), session->serverBuildInfo());
    // Has to stand before the factory's work, so that the dialog is built with the changed
    // group-line options.
    const GroupLineOptions options;
    auto* simple = new simpleEventModel;
    s3EventModel* model = simple;
    model->setAlwaysQt();
    s3DialogFactory factory(s3Literal(":/layouts/about.lay"), s3DialogFactory::StartModal | s3DialogFactory::EndModelOnFailure,
                            this);
    factory.setWindowFlags(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    // An active application identity brings its own image, and the legal notice is then left out.
    const bool custom = glob::appIdentity()->isActive();
    factory.addVariable(s3GetMessageText(5335));
    factory.addVariable(custom ? glob::appIdentity()->aboutDialogImageName()
                               : s3String(s3Literal(":/corporate/corporate/guiabout.png")));
    factory.addVariable(s3GetMessageText(5336));
    factory.addVariable(s3GetMessageText(5337) + s3Literal(" ") + version);
    for (int message : {3655, 1472, 9190, 9185, 9188})
        factory.addVariable(s3GetMessageText(message));
    // Both branches add five values, so the variables after them keep their places when there is
    // no user code.
    if (!session->userCode().isEmpty())
        factory.addVariable(QStringList{session->serverHostName(), session->clientName(), session->clientId(),
                                        session->clientWinDir(), session->userCode()});
    else
        for (int i = 0; i < 5; ++i)
            factory.addVariable(s3Literal("-----"));
    s3String notice;
    if (!custom) {
        // A dictionary without the notice answers "*** 5338 ***".
        s3String text = s3GetMessageText(5338);
        if (text.startsWith(QLatin1String("***")))
            text = s3String(QString::fromLatin1(kLegalNotice));
        // The text goes between double quotes in the layout line below, where a double quote of
        // its own would end it early.
        text.replace(QLatin1Char('"'), QLatin1Char('\''));
        notice = s3Literal("STATIC HSPAN END VINDENT 3 TEXT \"%1\";").arg(text);
    }
    // Added even when empty, so that the number of variables stays the same with and without an
    // own identity.
    factory.addVariable(notice);
    s3DocWindow* dialog = factory.createDialogOrEnd(model);
    // Nothing is deleted here, because the factory was created with EndModelOnFailure for this
    // case.
    if (dialog == nullptr)
        return nullptr;
    s3ChildInfo* image = nullptr;
    // Adjusts the layout to the loaded picture, whose size may differ between identities. A
    // missing pane or a picture without a valid size is passed over, and the box is still shown.
    if (model->findChild(s3ChildNameKey{s3Literal("imagepane"), false}, image) && image->m_win != nullptr)
        if (auto* pane = dynamic_cast<s3BitmapPane*>(image->m_win))
            if (pane->pixmapSize().isValid()) {
                s3UpdateParentLayouts(pane, true);
                pane->resizeToImage(QSize());
            }
    // OK ends the box, clicked or pressed with Return as the default button.
    s3ConnectDialogButtons(dialog, simple);
    dialog->setDialogName(s3Literal("AboutVozuERP"));
    dialog->centerOver(nullptr);
    dialog->show();
    dialog->setExitOnEscape(true);
    return dialog;
}
