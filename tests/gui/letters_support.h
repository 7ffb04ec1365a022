#pragma once

// The letters a clerk's Alt reaches in a window, and the ones two things of
// it share: a letter shared only selects, so the key would choose nothing.
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbutton.h"
#include "widget/label/s3statictext.h"
#include "widget/notebook/s3notebook.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>

#include <QMenuBar>
#include <QStringList>

#include <map>

namespace letters {

// The letter an entry is chosen with: its marked letter, else (in the popup
// menus, which mark the first letter of an entry without one) the first.
inline QChar letterOf(const QString& text, bool firstWhenUnmarked)
{
    const s3String entry(text.section(QLatin1Char('\t'), 0, 0));
    const QChar marked = s3GetMnemonic(entry);
    if (!marked.isNull())
        return marked.toCaseFolded();
    return firstWhenUnmarked && !entry.isEmpty() ? entry.at(0).toCaseFolded() : QChar();
}

// "menu: 'a' for X and Y" for each letter two entries share.
inline QStringList clashes(const QString& menu, const QStringList& entries, bool firstWhenUnmarked)
{
    std::map<QChar, QStringList> byLetter;
    for (const QString& e : entries)
        if (const QChar c = letterOf(e, firstWhenUnmarked); !c.isNull())
            byLetter[c].append(e);
    QStringList found;
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1)
            found << QStringLiteral("%1: '%2' for %3").arg(menu, QString(letter), texts.join(QStringLiteral(", ")));
    return found;
}

// What a clerk's Alt reaches in a window: the titles of its menu bar and the
// letters of its captions, buttons, check boxes and notebook pages (the
// controls of every page at once, outside the tool bars).
inline QStringList windowTexts(s3DocWindow* frame)
{
    QStringList texts;
    if (auto* bar = frame->qObject()->findChild<QMenuBar*>())
        for (const QAction* title : bar->actions())
            texts << title->text();
    else if (s3Menu* top = frame->windowMenu())
        for (int i = 0; i < top->itemCount(); ++i)
            texts << top->itemText(i);
    for (QObject* object : frame->qObject()->findChildren<QObject*>()) {
        s3IWidget* w = s3IWidgetOf(object);
        bool onToolBar = false;
        for (s3IWidget* up = w; up != nullptr && !onToolBar; up = up->parentIWidget())
            onToolBar = up->toToolBar() != nullptr;
        if (w == nullptr || onToolBar)
            continue;
        if (w->toPushButton() || dynamic_cast<s3StaticText*>(w) || dynamic_cast<s3CheckBox*>(w) ||
            dynamic_cast<s3NoteBookPage*>(w))
            texts << w->text();
    }
    return texts;
}

inline QStringList windowLetterClashes(s3DocWindow* frame, const QString& where)
{
    return clashes(where + QStringLiteral(" > the whole window"), windowTexts(frame), false);
}

} // namespace letters
