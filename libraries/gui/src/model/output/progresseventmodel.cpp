/*
 * Carries the progress window from creation to end: do_progress_makeWin builds it and arms a
 * timer, onShowTimer makes it visible, and do_progress_closeWin permits closing and ends the
 * model. In between, do_progress_initWin prepares the same window for another operation and
 * do_progress_setText changes, hides or re-arms it. A Cancel click or an attempt to close only
 * sets m_aborted through abort(); the running operation has to ask for it with abgebrochen(). The
 * timer, the text and the largest text size so far live in the model, so calls may come while the
 * window is hidden.
 */
#include "model/output/progresseventmodel.h"

#include "dialog/s3dialogbuttons.h"
#include "dialog/simpleeventmodel.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3dialoglayouts.h"
#include "layout/s3layouttext.h"
#include "s3globaloptions.h"
#include "widget/s3windowfunctions.h"
#include "widget/s3iwidget.h"

#include <core/s3recentevents.h>
#include <core/s3runnable.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3timer.h>

#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

namespace {
// Name of the child that displays the text. If the layout has none, setText still stores the text,
// but nothing is drawn and grow() returns early.
const char* const kProgressText = "progressText";

// A registered child of that name, else the first widget of that name in the
// model's current window (texts and images are not registered children).
s3IWidget* namedChild(s3EventModel* model, const char* name)
{
    s3ChildInfo* child = nullptr;
    if (model->findChild(s3ChildNameKey{s3Literal(name), false}, child) && child->m_win != nullptr)
        return child->m_win;
    s3DocWindow* frame = model->aktFrame();
    if (frame == nullptr)
        return nullptr;
    const QString wanted = QString::fromLatin1(name);
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        if (s3IWidget* widget = s3IWidgetOf(object))
            if (widget->name() == wanted)
                return widget;
    return nullptr;
}
} // namespace

progressEventModel::progressEventModel()
{
    setAlwaysQt();
}

progressEventModel::~progressEventModel()
{
    // The timer's runnable holds this model's pointer, so a pending timer must not outlive the
    // model.
    if (m_showTimer != nullptr)
        m_showTimer->stopAndDelete();
}

bool progressEventModel::canClose(s3DocWindow* frame)
{
    // Closing by the user is a cancel; the window stays until the server closes it.
    abort();
    return s3EventModel::canClose(frame);
}

void progressEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(s3Literal("progressEventModel::testEvent() type='%1' name='%2'")
                                              .arg(s3EventTypeName(event.type()), event.fieldName()));
    // Cancel can arrive here and through the clicked handler of do_progress_makeWin; abort() gives
    // the same result when called twice.
    if (event.type() == s3EventClick && event.fieldChildInfo().m_s3Item.m_s3ID == ID_CANCEL)
        abort();
}

s3IWidget* progressEventModel::cancelButton() const
{
    const s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return nullptr;
    const QString name = s3LayoutText::buttonName(ID_CANCEL);
    for (QPushButton* button : frame->qWidget()->findChildren<QPushButton*>())
        if (s3IWidget* w = s3IWidgetOf(button))
            if (w->name() == name)
                return w;
    return nullptr;
}

// Also forgets an earlier cancel, so a window reused by do_progress_initWin starts its next
// operation uncancelled.
void progressEventModel::setCancelAllowed(bool allowed)
{
    m_cancelAllowed = allowed;
    m_aborted = false;
    if (s3IWidget* button = cancelButton()) {
        button->setReadOnly(!allowed);
        button->setVisible(allowed);
    }
    // Closing counts as a cancel, so the close menu item follows the same permission as the
    // button.
    if (s3DocWindow* frame = aktFrame())
        frame->enableCloseMenuItem(allowed);
}

// Only records the wish. The button turns read-only to show that the click was taken and stays so
// until setCancelAllowed(true).
void progressEventModel::abort()
{
    m_aborted = true;
    if (s3IWidget* button = cancelButton())
        button->setReadOnly(true);
}

void progressEventModel::setTitle(const s3String& title)
{
    if (s3DocWindow* frame = aktFrame())
        frame->setTitle(title.isEmpty() ? s3DefaultWindowTitle() : title);
}

// Appending works on the stored text, which is already trimmed and padded: "abc" is kept as
// "abc\n", so a following "def" lands on the second line.
void progressEventModel::setText(const s3String& text, bool append)
{
    if (append) {
        m_text += text;
    } else {
        if (text == m_text)
            return;
        m_text = text;
    }
    // Blanks and line feeds at the end go together: "abc  \n\n" keeps "abc".
    while (m_text.endsWith(QLatin1Char(' ')) || m_text.endsWith(QLatin1Char('\n')))
        m_text.chop(1);
    // A one-line text takes the height of two lines, so the window does not jump.
    if (m_text.lineCount() == 1)
        m_text += QLatin1Char('\n');
    if (s3IWidget* label = namedChild(this, kProgressText))
        label->setText(m_text);
    grow();
}

// m_textSize is the largest size reserved so far. A hidden or maximized window returns before that
// size is updated, so the growth is made up when the window is shown.
void progressEventModel::grow()
{
    s3DocWindow* frame = aktFrame();
    s3IWidget* label = namedChild(this, kProgressText);
    if (frame == nullptr || frame->isHidden() || frame->isMaximized() || label == nullptr)
        return;
    const QFontMetrics metrics(label->qWidget()->font());
    const QSize size = metrics.size(0, m_text);
    if (size.width() <= m_textSize.width() && size.height() <= m_textSize.height())
        return;
    // Reserves three extra characters of width so that slightly longer texts do not move the
    // window again: with an average width of 7, a text 200 wide reserves 221.
    if (size.width() > m_textSize.width())
        m_textSize.setWidth(size.width() + 3 * metrics.averageCharWidth());
    m_textSize.setHeight(qMax(m_textSize.height(), size.height()));
    const QRect geometry = frame->geometry();
    const QSize border = geometry.size() - label->qWidget()->size();
    const int w = qMax(border.width() + m_textSize.width() + metrics.averageCharWidth(), geometry.width());
    const int h = qMax(border.height() + m_textSize.height() + metrics.lineSpacing(), geometry.height());
    // Grows from the centre: a window at left 500 that widens from 300 to 400 moves to 450.
    int x = geometry.left() - (w - geometry.width()) / 2;
    int y = geometry.top() - (h - geometry.height()) / 2;
    const QRect area = s3GetWorkArea();
    // The outer qMax wins when the window is larger than the work area, so the left and top edges
    // stay visible rather than the right and bottom ones.
    x = qMax(qMin(x, area.left() + area.width() - w), area.left());
    y = qMax(qMin(y, area.top() + area.height() - h), area.top());
    frame->setGeometry(x, y, w, h);
}

// Replaces a pending timer, so there is at most one and the delay counts from the latest call.
void progressEventModel::startShowTimer(int ms)
{
    if (m_showTimer != nullptr)
        m_showTimer->stopAndDelete();
    m_showTimer = s3Timer::singleShot(ms, new s3Runnable<progressEventModel>(this, &progressEventModel::onShowTimer));
}

void progressEventModel::onShowTimer()
{
    setWindowVisible(true);
}

// Both directions drop the timer, so a window just hidden is not brought back by an earlier
// startShowTimer.
void progressEventModel::setWindowVisible(bool visible)
{
    s3DocWindow* frame = aktFrame();
    if (frame != nullptr && frame->isVisible() != visible) {
        if (visible) {
            frame->show();
            // Appending nothing avoids the shortcut for equal texts and runs grow(), which did
            // nothing while the window was hidden.
            setText(s3String(), true);
            frame->setFocus(Qt::OtherFocusReason);
        } else {
            frame->hide();
        }
    }
    if (m_showTimer != nullptr) {
        m_showTimer->stopAndDelete();
        m_showTimer = nullptr;
    }
}

// --- The operations of the progress services ---------------------------------------------

bool do_progress_makeWin(QWidget* ownerWidget, const s3String& title, const s3String& text, bool cancelAllowed,
                         progressEventModel*& model)
{
    model = nullptr;
    const s3LayoutText layout = s3DialogLayouts::progressWindow(title, s3ThemeColor(1), s3ThemeColor(2));
    s3RecordService(s3String(), s3Literal("do_progress_makeWin"), s3String());
    s3EventModel* built = new progressEventModel;
    s3DialogFactory factory(layout, s3DialogFactory::EndModelOnFailure, nullptr);
    factory.setWindowFlags(Qt::WindowFlags(0x3100));
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    // The factory is told to end the model on failure, so the cast below waits until both pointers
    // are known to be set.
    if (frame == nullptr || built == nullptr)
        return false;
    auto* progress = static_cast<progressEventModel*>(built);
    frame->setDialogName(s3Literal("progressWin"));
    frame->setExitOnEscape(true);
    QPointer<progressEventModel> guard(progress);
    for (QPushButton* button : frame->qWidget()->findChildren<QPushButton*>())
        if (s3IWidget* w = s3IWidgetOf(button))
            if (w->name() == s3LayoutText::buttonName(ID_CANCEL))
                QObject::connect(button, &QPushButton::clicked, progress, [guard] {
                    if (!guard.isNull())
                        guard->abort();
                });
    progress->setCancelAllowed(cancelAllowed);
    progress->setText(text, false);
    s3IWidget* owner = s3IWidgetOf(ownerWidget);
    // The window goes beside the owner only if there is one, the option is on and the placing
    // succeeds; otherwise it is centred.
    if (owner == nullptr || !glob::globalOptions()->useMsgMoveAway || !frame->placeBesideWidget(owner)) {
        if (owner != nullptr)
            frame->centerOver(owner);
        else
            s3CenterWindow(frame, nullptr);
    }
    progress->startShowTimer(2000);
    progress->setCanClose(false);
    model = progress;
    return true;
}

void do_progress_initWin(progressEventModel* model, const s3String& title, const s3String& text, bool cancelAllowed)
{
    if (model == nullptr)
        return;
    model->setTitle(title);
    model->setText(text, false);
    model->setCancelAllowed(cancelAllowed);
    model->startShowTimer(1000);
}

// Two values are commands and ignore append: an empty text hides the window, and "." shows it
// after a second with its text unchanged. Other texts do not make a hidden window visible.
void do_progress_setText(progressEventModel* model, const s3String& text, bool append)
{
    if (model == nullptr)
        return;
    if (text.isEmpty())
        model->setWindowVisible(false);
    else if (text == QLatin1String("."))
        model->startShowTimer(1000);
    else
        model->setText(text, append);
}

void do_progress_closeWin(progressEventModel* model)
{
    if (model == nullptr)
        return;
    // Lifts the block set by do_progress_makeWin before the model is ended.
    model->setCanClose(true);
    model->endModel();
}
