#include "layout/makers/s3controlcells.h"

#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "layout/gridlayout.h"
#include "layout/s3griddata.h"
#include "widget/button/s3buttonmakers.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbutton.h"
#include "widget/combo/s3combobox.h"
#include "widget/combo/s3comboboxmakers.h"
#include "widget/edit/s3editfieldmakers.h"
#include "widget/edit/s3editinterface.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappane.h"
#include "widget/image/s3imagemakers.h"
#include "widget/label/s3labelmakers.h"
#include "widget/label/s3statictext.h"
#include "widget/list/s3listbox.h"
#include "widget/list/s3listboxmakers.h"
#include "widget/calendar/s3calendar.h"
#include "widget/calendar/s3calendarmakers.h"
#include "widget/s3makersupport.h"
#include "widget/splitter/s3splittermakers.h"

#include <core/s3session.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QTreeView>

namespace {

using A = s3LayoutAttr;
using K = s3LayoutKind;
using FamilyMaker = s3IWidget* (*)(const s3LayoutElement&, s3IWidget*);

// Heights of the Qt look's fields, measured once on throw-away widgets of the
// application's style; the native controls of the stand-in draw with the same.
struct NaturalSizes
{
    int edit;
    int combo;
    int button;
    int progress;
    static const NaturalSizes& get()
    {
        static const NaturalSizes sizes = [] {
            QLineEdit edit;
            QComboBox combo;
            QPushButton button(QStringLiteral("OK"));
            QProgressBar bar;
            return NaturalSizes{edit.sizeHint().height(), combo.sizeHint().height(), button.sizeHint().height(),
                                bar.sizeHint().height()};
        }();
        return sizes;
    }
};

// Captions repeat from screen to screen: their sizes are remembered per font.
QSize textSize(const QFont& font, const QString& text)
{
    return s3TextMeasures::size(font, Qt::TextShowMnemonic, text.isEmpty() ? QStringLiteral(" ") : text);
}

QSize textSize(const s3BuildContext& ctx, const QString& text)
{
    return textSize(ctx.font(), text);
}

// A text in the widget's own font where that is larger than the dialog font
// (a label that wraps would otherwise break its last word onto a hidden line).
QSize textSize(const s3BuildContext& ctx, s3IWidget* w, const QString& text)
{
    QSize size = textSize(ctx, text);
    // Measuring shapes the text: a widget in the dialog font is not measured twice.
    if (const QWidget* q = w->qWidget(); q && q->font() != ctx.font())
        size = size.expandedTo(textSize(q->font(), text));
    // A message text shows its text in a label of its own, in the screen font.
    if (const QLabel* label = w->qWidget() ? w->qWidget()->findChild<QLabel*>() : nullptr) {
        const QMargins m = label->contentsMargins();
        const int frame = 2 * (label->margin() + label->frameWidth());
        size = size.expandedTo(textSize(label->font(), text) +
                               QSize(m.left() + m.right() + frame, m.top() + m.bottom() + frame));
    }
    return size;
}

// The record of the element with the natural size where DIM gives none; with
// atLeast the natural size is also the least (a button one line high by DIM
// still shows its text).
std::unique_ptr<s3GridData> recordOf(const s3LayoutElement& e, s3BuildContext& ctx, const QSize& natural,
                                     bool atLeast = false)
{
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = natural.width();
    else if (atLeast)
        data->widthHint = qMax(data->widthHint, natural.width());
    if (data->heightHint < 0)
        data->heightHint = natural.height();
    else if (atLeast)
        data->heightHint = qMax(data->heightHint, natural.height());
    return data;
}

s3IWidget* place(s3IWidget* w, std::unique_ptr<s3GridData> data)
{
    w->resize(data->widthHint, data->heightHint);
    w->setLayoutData(std::move(data));
    return w;
}

// The family makers bind a control to the model of its window, which a
// window being built does not have yet: the controls of a screen are bound to
// the build's model (and the server items of a dynamic screen) here.
void bindToModel(s3IWidget* w, const s3LayoutElement& e, s3BuildContext& ctx)
{
    if (!ctx.model() || !s3ElementNamesChild(e))
        return;
    const s3ChildInfo info = ctx.childInfo(e);
    if (auto* edit = dynamic_cast<s3EditInterface*>(w))
        edit->setChildInfo(info);
    else if (auto* combo = dynamic_cast<s3ComboBox*>(w))
        combo->setChildInfo(info);
    else if (auto* button = dynamic_cast<s3PushButton*>(w))
        button->setChildInfo(info);
    else if (auto* check = dynamic_cast<s3CheckBox*>(w))
        check->setChildInfo(info);
    else if (auto* list = dynamic_cast<s3ListBox*>(w))
        list->setChildInfo(info);
    else if (auto* image = dynamic_cast<s3BitmapPane*>(w))
        image->setChildInfo(info);
    else if (auto* movie = dynamic_cast<s3AnimatedImagePane*>(w))
        movie->setChildInfo(info);
    else if (auto* text = dynamic_cast<s3StaticText*>(w))
        text->setChildInfo(info);
    // Panes (message texts, progress bars, group lines) are bound by the generator.
}

s3IWidget* made(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = maker(e, ctx.parent());
    if (w)
        bindToModel(w, e, ctx);
    return w;
}

// --- Sizes per kind ------------------------------------------------------------------

s3IWidget* textCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    return w ? place(w, recordOf(e, ctx, textSize(ctx, w, e.text(A::TEXT)))) : nullptr;
}

// The special button a server field type asks for: date, object line, and
// object while the session shows selection buttons of references; 0 for none.
int selectionButtonType(const s3String& type)
{
    if (type.isEmpty())
        return s3PushButton::NoType;
    if (s3IsDateFieldType(type))
        return s3PushButton::Date;
    if (s3IsDbObjectLineFieldType(type))
        return s3PushButton::DbObjectLine;
    if (s3IsDbObjectFieldType(type) && glob::session()->verweisAuswahlButton())
        return s3PushButton::DbObject;
    return s3PushButton::NoType;
}

s3IWidget* editCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    const bool multi = s3EditElementIsMultiLine(e);
    const int height = multi ? ctx.fontMetrics().lineSpacing() * 3 + 8 : NaturalSizes::get().edit;
    place(w, recordOf(e, ctx, QSize(ctx.metrics().charsToPixels(10), height), !multi));
    // A date or object field has its selection button at its right end: a
    // square of the field's height that the field's cell places with it.
    const int type = multi ? s3PushButton::NoType : selectionButtonType(e.text(A::TYPE));
    if (type != s3PushButton::NoType) {
        s3IWidget* button = ctx.nativeWindows() ? s3MakeNativeSelectionButton(w, type) : s3MakeQtSelectionButton(w, type);
        auto record = std::make_unique<s3GridData>();
        record->hidden = true;
        const int side = w->layoutData()->heightHint;
        record->layoutSize = QSize(side, side);
        button->resize(side, side);
        button->setLayoutData(std::move(record));
        button->show();
        w->layoutData()->linked = button;
    }
    return w;
}

s3IWidget* buttonCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    const QSize natural = (textSize(ctx, e.text(A::TEXT)) + QSize(24, 0))
                              .expandedTo(QSize(ctx.metrics().charsToPixels(6), NaturalSizes::get().button));
    // A server button of a date or object type shows that type's icon unless
    // the layout says NOIMAGE.
    if (!e.has(A::NOIMAGE))
        if (auto* push = dynamic_cast<s3PushButton*>(w); push && push->buttonType() == s3PushButton::NoType)
            push->setButtonType(selectionButtonType(e.text(A::TYPE)));
    // SELECTED makes it the button that Return presses, once the window is complete.
    if (e.has(A::SELECTED) && ctx.frame()) {
        QPointer<QObject> frame(ctx.frame()->qObject());
        QPointer<QObject> button(w->qObject());
        ctx.whenFrameComplete([frame, button] {
            s3DocWindow* window = s3IWidget::toDocWindow(s3IWidgetOf(frame.data()));
            if (window && !button.isNull())
                window->setDialogDefaultButton(s3IWidgetOf(button.data()));
        });
    }
    return place(w, recordOf(e, ctx, natural, true));
}

s3IWidget* checkBoxCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    const s3String text = e.text(A::TEXT);
    const QSize t = textSize(ctx, text);
    const int indicator = s3CheckBox::indicatorWidth(!text.isEmpty());
    const QSize natural(indicator + (text.isEmpty() ? 0 : t.width()), qMax(t.height(), s3CheckBox::indicatorHeight()));
    return place(w, recordOf(e, ctx, natural));
}

s3IWidget* comboBoxCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    auto data = ctx.layoutRecord(e);
    // DIM's height counts the visible items of the open list, not the field;
    // its width the characters of the text, with the drop-down button beside it.
    const int button = NaturalSizes::get().combo;
    data->heightHint = button;
    data->widthHint = (data->widthHint < 0 ? ctx.metrics().charsToPixels(15) : data->widthHint) + button;
    return place(w, std::move(data));
}

s3IWidget* groupLineCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    auto data = recordOf(e, ctx, textSize(ctx, e.text(A::TEXT)) + QSize(16, 4));
    // A line follows the width of its cell.
    data->hAlign = s3GridData::Fill;
    return place(w, std::move(data));
}

s3IWidget* imageCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    QSize natural(0, 0);
    if (auto* pane = dynamic_cast<s3BitmapPane*>(w)) {
        natural = pane->pixmapSize().expandedTo(QSize(0, 0));
        if (natural.isEmpty() && !e.text(A::TEXT).isEmpty())
            ctx.warn(e, QStringLiteral("image '%1' not found").arg(e.text(A::TEXT)));
    } else if (auto* movie = dynamic_cast<s3AnimatedImagePane*>(w)) {
        natural = movie->movieSize().expandedTo(QSize(0, 0));
    }
    // An image is never cut by a smaller DIM (as a Qt label's least size keeps it); one
    // scaled to its pane takes the size given.
    return place(w, recordOf(e, ctx, natural, !e.has(A::ZOOMTOFIT)));
}

s3IWidget* progressBarCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    return w ? place(w, recordOf(e, ctx, QSize(ctx.metrics().charsToPixels(20), NaturalSizes::get().progress)))
             : nullptr;
}

s3IWidget* listBoxCell(FamilyMaker maker, const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* w = made(maker, e, ctx);
    if (!w)
        return nullptr;
    int rows = 0;
    bool headings = false;
    for (const s3LayoutElement& child : e.children) {
        rows += child.kind == K::ListItem ? 1 : 0;
        headings = headings || (child.kind == K::ListColumn && !child.text(A::TEXT).isEmpty());
    }
    int line = qMax(16, ctx.fontMetrics().lineSpacing() + 2);
    int header = headings ? NaturalSizes::get().button : 0;
    int width = ctx.metrics().charsToPixels(20);
    int frame = 2;
    // The Qt look's view knows its rows, its heading and its columns.
    if (auto* view = qobject_cast<QTreeView*>(w->qWidget())) {
        if (rows > 0)
            line = qMax(line, view->sizeHintForRow(0));
        header = view->isHeaderHidden() ? 0 : view->header()->sizeHint().height();
        frame = view->frameWidth();
        width = qMax(width, view->header()->length() + 2 * frame);
    }
    // DIM's second number counts the rows the list shows, each a row's height,
    // below its heading; without DIM the list shows its rows, at most 20.
    const s3LayoutAttribute* dim = e.find(A::DIM);
    const int shown = dim != nullptr && dim->count > 1 ? qMax(1, dim->numbers[1]) : qBound(1, rows, 20);
    const int height = line * shown + header + 2 * frame;
    std::unique_ptr<s3GridData> data = recordOf(e, ctx, QSize(width, height), true);
    data->heightHint = height;
    return place(w, std::move(data));
}

} // namespace

s3IWidget* s3NativeCellSplitter(const s3LayoutElement& e, s3BuildContext& ctx)
{
    s3IWidget* splitter = s3MakeNativeSplitter(e, ctx);
    if (!splitter || ctx.failed())
        return splitter;
    // The cell asks the splitter itself: once its panes are taken its hint
    // holds both panes, the bar and, one above the other, the gaps beside
    // the bar. A size worked out here apart from it came out short by them.
    splitter->setLayoutData(ctx.layoutRecord(e));
    splitter->resize(GridLayout::preferredSize(splitter, true));
    return splitter;
}

namespace {
// The size at which a month's day names show in a font, measured once per
// font on a throw-away month view.
QSize monthSize(const QFont& font)
{
    static QHash<QString, QSize> sizes;
    const QString key = font.toString();
    auto it = sizes.constFind(key);
    if (it != sizes.constEnd())
        return *it;
    QCalendarWidget probe;
    probe.setFont(font);
    probe.ensurePolished();
    return *sizes.insert(key, probe.sizeHint());
}

s3IWidget* calendarCell(s3IWidget* calendar, const s3LayoutElement& e)
{
    // The calendar's own hint is a guess until its month view exists: the
    // cell asks for the size at which the day names show.
    auto* pane = dynamic_cast<s3Calendar*>(calendar);
    s3GridData* data = calendar ? calendar->layoutData() : nullptr;
    if (!pane || !data)
        return calendar;
    const QSize natural = monthSize(pane->qWidget()->font()) + 2 * pane->margin();
    const s3LayoutAttribute* dim = e.find(A::DIM);
    if (!dim || dim->numbers[0] <= 0)
        data->widthHint = qMax(data->widthHint, natural.width());
    if (!dim || dim->count < 2 || dim->numbers[1] <= 0)
        data->heightHint = qMax(data->heightHint, natural.height());
    data->resetCache();
    calendar->resize(data->widthHint, data->heightHint);
    return calendar;
}
} // namespace

s3IWidget* s3QtCellCalendar(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return calendarCell(s3MakeQtCalendar(e, ctx), e);
}

s3IWidget* s3NativeCellCalendar(const s3LayoutElement& e, s3BuildContext& ctx)
{
    return calendarCell(s3MakeNativeCalendar(e, ctx), e);
}

#define S3_CONTROL_CELL(name, sizing, qtMaker, nativeMaker)                      \
    s3IWidget* s3QtCell##name(const s3LayoutElement& e, s3BuildContext& ctx)     \
    {                                                                            \
        return sizing(qtMaker, e, ctx);                                          \
    }                                                                            \
    s3IWidget* s3NativeCell##name(const s3LayoutElement& e, s3BuildContext& ctx) \
    {                                                                            \
        return sizing(nativeMaker, e, ctx);                                      \
    }

S3_CONTROL_CELL(Static, textCell, s3MakeQtStatic, s3MakeNativeStatic)
S3_CONTROL_CELL(MessageText, textCell, s3MakeMessageText, s3MakeMessageText)
S3_CONTROL_CELL(Edit, editCell, s3MakeQtEdit, s3MakeNativeEdit)
S3_CONTROL_CELL(Button, buttonCell, s3MakeQtButton, s3MakeNativeButton)
S3_CONTROL_CELL(ColorButton, buttonCell, s3MakeQtColorButton, s3MakeNativeColorButton)
S3_CONTROL_CELL(DocButton, buttonCell, s3MakeQtDocButton, s3MakeNativeDocButton)
S3_CONTROL_CELL(LinkButton, buttonCell, s3MakeQtLinkButton, s3MakeNativeLinkButton)
S3_CONTROL_CELL(CheckBox, checkBoxCell, s3MakeQtCheckBox, s3MakeNativeCheckBox)
S3_CONTROL_CELL(ComboBox, comboBoxCell, s3MakeQtComboBox, s3MakeNativeComboBox)
S3_CONTROL_CELL(GroupLine, groupLineCell, s3MakeQtGroupLine, s3MakeNativeGroupLine)
S3_CONTROL_CELL(Image, imageCell, s3MakeQtImage, s3MakeNativeImage)
S3_CONTROL_CELL(ImageAnimated, imageCell, s3MakeImageAnimated, s3MakeImageAnimated)
S3_CONTROL_CELL(ProgressBar, progressBarCell, s3MakeProgressBar, s3MakeProgressBar)
S3_CONTROL_CELL(ListBox, listBoxCell, s3MakeQtListBox, s3MakeNativeListBox)

#undef S3_CONTROL_CELL
