#include "layout/s3windowletters.h"

#include "frame/s3docwindow.h"
#include "layout/s3griddata.h"
#include "menu/s3menu.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>

#include <QVector>

namespace {

// The kinds whose letter Alt reaches: a caption hands it to its field.
bool carriesLetter(s3IWidget* w)
{
    const s3GridData* data = w->layoutData();
    if (data == nullptr)
        return false;
    switch (data->kind) {
    case s3LayoutKind::Static:
    case s3LayoutKind::Button:
    case s3LayoutKind::ColorButton:
    case s3LayoutKind::DocButton:
    case s3LayoutKind::LinkButton:
    case s3LayoutKind::CheckBox:
    case s3LayoutKind::Page: return true;
    default: return false;
    }
}

// The controls with a letter, in Tab order (the widget tree depth first, as
// the window's own search for a letter goes).
void collect(s3IWidget* w, QVector<s3IWidget*>& out)
{
    if (w->toToolBar() != nullptr)
        return;
    if (carriesLetter(w) && !s3GetMnemonic(w->text()).isNull())
        out.append(w);
    for (s3IWidget* child : w->children())
        collect(child, out);
}

} // namespace

s3String s3TextWithFreeLetter(const s3String& text, const QSet<QChar>& taken)
{
    // The characters as shown ("&&" shows one "&") and the one marked last,
    // which is the letter (s3GetMnemonic).
    QString shown;
    int marked = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            if (text.at(i + 1) == QLatin1Char('&'))
                ++i;
            else {
                marked = shown.size();
                continue;
            }
        }
        shown += text.at(i);
    }
    int chosen = -1;
    for (int step = 1; step <= shown.size() && chosen < 0; ++step) {
        const int at = (marked + step) % shown.size();
        if (at != marked && shown.at(at).isLetterOrNumber() && !taken.contains(shown.at(at).toCaseFolded()))
            chosen = at;
    }
    s3String result;
    for (int i = 0; i < shown.size(); ++i) {
        if (i == chosen)
            result += QLatin1Char('&');
        result += shown.at(i);
        if (shown.at(i) == QLatin1Char('&'))
            result += QLatin1Char('&');
    }
    return result;
}

void s3AssignWindowLetters(s3DocWindow* frame)
{
    if (frame == nullptr)
        return;
    QSet<QChar> taken;
    if (const s3Menu* menu = frame->windowMenu())
        for (const QChar c : menu->mnemonics())
            taken.insert(c.toCaseFolded());
    QVector<s3IWidget*> controls;
    for (s3IWidget* child : frame->children())
        collect(child, controls);
    // Those that keep their own letter first, so that one moving takes none of theirs.
    QVector<s3IWidget*> moving;
    for (s3IWidget* w : qAsConst(controls)) {
        const QChar letter = s3GetMnemonic(w->text()).toCaseFolded();
        if (taken.contains(letter))
            moving.append(w);
        else
            taken.insert(letter);
    }
    for (s3IWidget* w : qAsConst(moving)) {
        const s3String text = s3TextWithFreeLetter(w->text(), taken);
        const QChar letter = s3GetMnemonic(text);
        if (!letter.isNull())
            taken.insert(letter.toCaseFolded());
        w->setText(text);
    }
}
