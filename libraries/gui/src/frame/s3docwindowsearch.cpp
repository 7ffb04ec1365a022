// The document window's searches among its controls: Alt with a character
// (mnemonics), the check for mnemonics used twice, and the text search that
// finds the child the server wants the focus on.
#include "frame/s3docwindow.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3findcriteria.h"
#include "menu/s3menu.h"
#include "model/s3eventmodel.h"
#include "event/s3shortcut.h"
#include "widget/notebook/s3notebook.h"

#include <core/s3messagedictionary.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

// A child record the server can name: a server id or a name.
bool isUsable(const s3ChildInfo* child)
{
    return child && (child->m_s3Item.m_s3ID != -1 || !child->name().isEmpty());
}

} // namespace

// The window menu's mnemonics, one character per item that has one.
s3String s3DocWindow::windowMenuMnemonics() const
{
    const s3Menu* menu = windowMenu();
    return menu ? menu->mnemonics() : s3String();
}

// In the native look the menu bar answers Alt with its own characters.
bool s3DocWindow::menuTakesMnemonic(const s3KeyCombination& key) const
{
    const s3Menu* menu = windowMenu();
    return menu && menu->containsMnemonic(key);
}

bool s3DocWindow::translateMnemonic(s3IWidget* widget, const s3KeyCombination& key)
{
    s3StopWatch watch(true);
    watch.start();
    if (isNativeWindows() && menuTakesMnemonic(key))
        return false;
    if (!key.isPlainCharacter())
        return false;
    bool result = false;
    const QChar c(key.key());
    s3IWidget* first = m_dialogControl.findMnemonicControl(widget, c);
    if (first) {
        QPointer<s3DocWindow> self(this);
        for (s3IWidget* control = first; control && !self.isNull();) {
            if (control->click())
                break;
            // A caption hands the key to the control it labels.
            s3IWidget* next = m_dialogControl.nextVisibleControl(control);
            if (!next || next == control)
                break;
            if (next->isEnabled()) {
                next->setFocus(Qt::OtherFocusReason);
                next->click();
                break;
            }
            control = m_dialogControl.findMnemonicControl(control, c);
            if (control == first)
                break;
        }
        result = true;
    }
    if (glob::testFlag(147))
        glob::traceLine(s3String("s3DocWindow::translateMnemonic") + s3String("(\"%1\")=%2, t=%3 µs")
                                                                         .arg(key.toText(true), s3String::fromBool(result),
                                                                              QString::number(watch.elapsed())));
    if (glob::testFlag(400) && key.key() == '.' && !m_eventModel.isNull())
        m_eventModel->checkMnemonics();
    return result;
}

// Every page of the notebook in turn, from the one it shows, each with the
// widgets it shows; the notebook ends on the page it began with.
int s3DocWindow::checkNoteBookMnemonics(s3NoteBook* noteBook, const s3String& menuMnemonics, s3String& report)
{
    s3NoteBookPage* start = noteBook ? noteBook->currentPage() : nullptr;
    if (!start)
        return 0;
    int findings = 0;
    s3NoteBookPage* page = start;
    // A page the walk cannot leave, or a start it never reaches again, ends it too.
    for (int steps = noteBook->pageCount(); page && steps > 0; --steps) {
        s3String pageReport;
        const s3String prefix = s3String("  ") + s3GetMessageText(4718).arg(page->text()) + s3String(": ");
        findings += m_dialogControl.checkMnemonics(prefix, menuMnemonics, pageReport, true);
        report += pageReport;
        if (!noteBook->selectNeighbourPage(nullptr, false, false, false))
            break;
        page = noteBook->currentPage();
        if (page == start)
            break;
    }
    if (noteBook->currentPage() != start)
        noteBook->selectPage(start, false, false);
    return findings;
}

int s3DocWindow::checkMnemonics()
{
    s3String heading;
    if (!m_eventModel.isNull())
        heading = m_eventModel->frameSettingsKey(this, false);
    if (heading.isEmpty())
        heading = m_dialogName;
    glob::traceLine(heading);
    const s3String menuMnemonics = windowMenuMnemonics();
    int findings = 0;
    for (int i = 0; i < menuMnemonics.size(); ++i) {
        const QChar c = menuMnemonics[i];
        if (menuMnemonics.left(i).contains(c, Qt::CaseInsensitive))
            continue;
        const int n = menuMnemonics.count(c, Qt::CaseInsensitive);
        if (n > 1) {
            ++findings;
            glob::traceLine(s3String("  ") + s3GetMessageText(4846).arg(QString(c), QString::number(n)));
        }
    }
    s3String report;
    if (m_noteBooks.isEmpty())
        findings += m_dialogControl.checkMnemonics(s3String("  "), menuMnemonics, report);
    for (s3IWidget* widget : qAsConst(m_noteBooks))
        findings += checkNoteBookMnemonics(s3IWidget::toNoteBook(widget), menuMnemonics, report);
    report += s3String("  ") +
              (findings == 0 ? s3GetMessageText(4720) : s3GetMessageText(4719).arg(QString::number(findings)));
    glob::traceLine(report);
    return findings;
}

bool s3DocWindow::findSuchtext(s3IWidget* from, s3IWidget* to, const s3FindCriteria& criteria, s3ChildInfo& result)
{
    s3StopWatch watch(false);
    watch.start();
    bool found = false;
    s3IWidget* firstHit = nullptr;
    for (s3IWidget* hit = m_dialogControl.findText(from, to, criteria); hit && hit != firstHit;
         hit = m_dialogControl.findText(hit, nullptr, criteria)) {
        if (!firstHit)
            firstHit = hit;
        const s3ChildInfo* child = s3GetChildInfo(hit);
        if (!isUsable(child)) {
            // A caption stands for the field after it.
            s3IWidget* next = m_dialogControl.nextControl(hit, true, false, false);
            child = next && next != hit ? s3GetChildInfo(next) : nullptr;
        }
        if (isUsable(child) && child->m_win && child->m_win->isEnabled()) {
            result = *child;
            found = true;
            break;
        }
    }
    if (glob::testFlag(146))
        glob::traceLine(s3String("s3DocWindow::findSuchtext") +
                        s3String("(%1, %2, '%3') = (%4, '%5'), t = %6")
                            .arg(sysId(), QString::number(criteria.what), criteria.pattern,
                                 QString::number(found ? result.m_s3Item.m_s3ID : -1), found ? result.name() : s3String(),
                                 QString::number(watch.elapsed())));
    return found;
}
