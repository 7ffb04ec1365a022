#include "dialog/s3messagebox.h"

#include "dialog/s3dialogbuttons.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutgenerator.h"
#include "layout/s3dialoglayouts.h"
#include "model/s3eventmodel.h"
#include "widget/s3windowfunctions.h"
#include "widget/label/s3messagetext.h"

#include <core/s3recentevents.h>
#include <core/s3standardicons.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <platform/qtwindow.h>

#include <cstdlib>

int s3ButtonSetFromName(const s3String& name)
{
    static const QStringList names = {"BU_OK", "BU_YES_NO", "BU_NO_YES", "BU_YES_NO_CANCEL",
                                      "BU_NO_YES_CANCEL", "BU_OK_CANCEL", "BU_CANCEL_OK"};
    return names.indexOf(name);
}

s3String s3IconForButtonSet(int buttonSet)
{
    if (buttonSet >= 1 && buttonSet <= 4)
        return s3Literal("IDI_QUESTION");
    if (buttonSet == 5 || buttonSet == 6)
        return s3Literal("IDI_WARNING");
    return s3Literal("IDI_INFORMATION");
}

namespace {

// The text's extent in characters and lines of the dialog font: as wide as its
// longest line, at most 60 % of the work area; as high as its lines wrapped at
// that width, at most what the work area holds beside icon and buttons.
QSize messageExtent(const s3String& text)
{
    const s3RefFontDescriptor* descriptor = s3RefFontDescriptor::find(s3Literal("font_dlg"));
    const QFont font = descriptor ? s3QFontOfRefFont(descriptor->refFont()) : QApplication::font();
    const s3FontMetrics metrics(font);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const int maxWidth = qMax(40, area.width() * 6 / 10);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int width = qMin(widest, maxWidth);
    int wrapped = 0;
    for (const QString& line : lines) {
        const int w = metrics.horizontalAdvance(line);
        wrapped += qMax(1, width > 0 ? (w + width - 1) / width : 1);
    }
    const int maxLines = qMax(1, (area.height() - 200) / qMax(1, metrics.lineSpacing()));
    const int chars = qMax(1, metrics.pixelSizeToCharSize(QSize(width, metrics.lineSpacing())).width() + 1);
    return QSize(chars, qBound(1, wrapped, maxLines));
}

// The box grows until its whole text shows in the text's own font (which the
// extent in characters only estimates): up to 60 % of the work area wide and
// as high as the work area holds beside icon and buttons; beyond that the
// text scrolls.
void fitToText(s3DocWindow* frame)
{
    auto* message = dynamic_cast<s3MessageText*>(s3FrameWidgetNamed(frame, QStringLiteral("messageText")));
    s3GridData* data = s3LayoutDataOf(message);
    if (data == nullptr)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    const QSize extent = message->textExtent(qMax(40, area.width() * 6 / 10));
    if (!extent.isValid())
        return;
    const QSize wanted(extent.width(), qMin(extent.height(), area.height() - 200));
    if (wanted.width() <= data->widthHint && wanted.height() <= data->heightHint)
        return;
    data->widthHint = qMax(data->widthHint, wanted.width());
    data->heightHint = qMax(data->heightHint, wanted.height());
    data->resetCache();
    s3AdjustFrameToLayout(frame);
}

// The window a box speaks for: the model's current window, or the modal window
// over it that the user sees; null without a shown one.
s3DocWindow* ownerWindow(s3EventModel* parent, s3DocWindow* box)
{
    s3DocWindow* owner = parent != nullptr ? parent->aktFrame() : nullptr;
    if (owner != nullptr)
        if (s3DocWindow* top = owner->topModalChild(); top != nullptr && top != box && top->isVisible())
            owner = top;
    return owner != nullptr && owner != box && owner->isVisible() ? owner : nullptr;
}

// The box belongs to its window (the window manager keeps it above that
// window and treats it as a dialog) and opens centred over it, one caption
// height down and right of any other box already there, so none hides another.
// The top-level widget a window shows in: a native window's is its handle's.
QWidget* shownWindowOf(s3DocWindow* frame)
{
    if (frame->isNativeWindows())
        if (QWidget* shown = QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())))
            return shown->window();
    return frame->qWidget()->window();
}

void placeOverOwner(s3DocWindow* box, s3DocWindow* owner)
{
    QWidget* boxWindow = shownWindowOf(box);
    QWidget* ownerWidget = shownWindowOf(owner);
    if (boxWindow->windowType() != Qt::Dialog)
        boxWindow->setWindowFlags((boxWindow->windowFlags() & ~Qt::WindowType_Mask & ~Qt::WindowMinMaxButtonsHint) |
                                  Qt::Dialog);
    boxWindow->winId();
    if (QWindow* handle = boxWindow->windowHandle())
        handle->setTransientParent(ownerWidget->windowHandle());
    QRect outer = boxWindow->frameGeometry();
    outer.moveCenter(ownerWidget->frameGeometry().center());
    const QRect area = s3GetWorkArea();
    const int step = qMax(1, s3GetCaptionHeight());
    const auto clamp = [&area](QRect& r) {
        r.moveLeft(qBound(area.left(), r.left(), qMax(area.left(), area.right() - r.width() + 1)));
        r.moveTop(qBound(area.top(), r.top(), qMax(area.top(), area.bottom() - r.height() + 1)));
    };
    clamp(outer);
    for (int tries = 0; tries < 20; ++tries) {
        bool taken = false;
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != boxWindow && other != ownerWidget && other->isVisible() && other->windowType() == Qt::Dialog &&
                std::abs(other->frameGeometry().left() - outer.left()) < step &&
                std::abs(other->frameGeometry().top() - outer.top()) < step)
                taken = true;
        if (!taken)
            break;
        outer.translate(step, step);
        clamp(outer);
    }
    box->setFrameGeometry(outer);
}

// Ctrl+C in a box copies its whole text, as a clerk copies an error to pass it
// on; a part marked in the text is copied as marked.
class BoxCopier : public QObject
{
public:
    BoxCopier(QWidget* window, const s3String& text) : QObject(window), m_text(text)
    {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>())
            w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->matches(QKeySequence::Copy))
            return false;
        if (auto* label = qobject_cast<QLabel*>(object); label != nullptr && label->hasSelectedText())
            return false;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            QApplication::clipboard()->setText(m_text);
        return true;
    }

private:
    s3String m_text;
};

} // namespace

s3DocWindow* s3MessageBox(s3EventModel* parent, const s3String& dialogName, const s3String& title, const s3String& text,
                          int buttonSet, const s3String& iconName, bool modal, s3IWidget* placeBeside)
{
    s3RecordService(dialogName, s3Literal("s3MessageBox"), text);
    if (glob::testFlags()->contains(199)) {
        // The automatic test reads the box from the trace instead of waiting on it.
        s3TestausProxy::instance()->write(s3Literal("s3MessageBox('%1') %2: %3").arg(dialogName, iconName, text));
        return nullptr;
    }
    const QSize extent = messageExtent(text);
    const QPixmap icon = s3StandardIcons::icon(iconName).pixmap(s3LayoutText::kMessageBoxIconSize,
                                                                s3LayoutText::kMessageBoxIconSize);
    const s3LayoutText layout =
        s3DialogLayouts::messageBox(s3DialogTitle(title), text, iconName, icon, buttonSet, extent.width(),
                                    extent.height(), s3DialogBackgroundColor(), s3ButtonPaneColor());
    auto* model = new simpleEventModel;
    s3DialogFactory factory(layout, s3DialogFactory::EndModelOnFailure | (modal ? s3DialogFactory::StartModal : 0),
                            parent);
    factory.setWindowFlags(Qt::WindowFlags(0x3100) | Qt::Dialog);
    s3EventModel* built = model;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr)
        return nullptr;
    s3ConnectDialogButtons(frame, model);
    fitToText(frame);
    if (placeBeside == nullptr)
        if (s3DocWindow* owner = ownerWindow(parent, frame))
            placeOverOwner(frame, owner);
    new BoxCopier(shownWindowOf(frame), title.isEmpty() ? text : title + s3Literal("\n\n") + text);
    s3ShowDialog(frame, dialogName, placeBeside);
    return frame;
}

s3DocWindow* s3InfoBox(s3EventModel* model, const s3String& dialogName, const s3String& text, bool modal)
{
    return s3MessageBox(model, dialogName, s3String(), text, BU_OK, s3Literal("IDI_INFORMATION"), modal);
}

s3DocWindow* s3ErrorBox(s3EventModel* model, const s3String& dialogName, const s3String& text, bool modal)
{
    return s3MessageBox(model, dialogName, s3String(), text, BU_OK, s3Literal("IDI_WARNING"), modal);
}

s3DocWindow* s3WarningBox(s3EventModel* model, const s3String& dialogName, const s3String& text, int buttonSet)
{
    return s3MessageBox(model, dialogName, s3String(), text, buttonSet, s3Literal("IDI_WARNING"), true);
}

s3DocWindow* s3QuestionBox(s3EventModel* model, const s3String& dialogName, const s3String& text, int buttonSet)
{
    return s3MessageBox(model, dialogName, s3String(), text, buttonSet, s3Literal("IDI_QUESTION"), true);
}
