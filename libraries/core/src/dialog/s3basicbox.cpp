/*
 * Shows message boxes, and answers them itself in automatic runs. The s3Show functions lead to
 * s3BasicBox::show, which fills in a missing title, writes trace lines according to the test flags
 * and then either returns an answer at once or runs the box modally. Two further functions
 * translate between Qt and the native message box: s3GetWinMessageBoxType builds the type value
 * for a call, and s3GetQtStandardButton turns the result back into a Qt button.
 */
#include <core/s3appidentity.h>
#include <core/s3assert.h>
#include <core/s3language.h>
#include <core/s3logfilestream.h>
#include <core/s3basicbox.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "coreutil/localstrings_p.h"

#include <QCoreApplication>

namespace {
// Type bits and results of the native message box.
constexpr unsigned MbOk = 0x0;
// The button values are codes of one field, not separate bits: 0x5 is retry and cancel, not 0x4
// combined with 0x1. A type may hold just one of them.
constexpr unsigned MbOkCancel = 0x1;
constexpr unsigned MbYesNoCancel = 0x3;
constexpr unsigned MbYesNo = 0x4;
constexpr unsigned MbRetryCancel = 0x5;
// The icon codes share a field in the same way: 0x30 is the warning, not error and question
// together.
constexpr unsigned MbIconError = 0x10;
constexpr unsigned MbIconQuestion = 0x20;
constexpr unsigned MbIconWarning = 0x30;
constexpr unsigned MbIconInformation = 0x40;
constexpr unsigned MbSystemModal = 0x1000;
constexpr unsigned MbTopMost = 0x40000;
constexpr unsigned MbRtlReading = 0x100000;
constexpr int IdOk = 1, IdCancel = 2, IdRetry = 4, IdYes = 6, IdNo = 7;

bool rightToLeft()
{
    return s3IsRightToLeft();
}
} // namespace

s3BasicBox::s3BasicBox(QWidget* parent) : QMessageBox(nullptr)
{
    // The base class gets nullptr in any case, so a parent passed here has no effect; the
    // assertion points out such a caller.
    ASSERT(1111, parent == nullptr);
}

s3BasicBox::s3BasicBox(Icon icon, const s3String& title, const s3String& text,
                       StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    ASSERT(1111, parent == nullptr);
}

s3BasicBox::~s3BasicBox() = default;

s3String s3BasicBox::defaultTitle()
{
    if (glob::appIdentity()->isActive())
        return glob::appIdentity()->windowTitle();
    const s3String title = s3GetMessageText(890);
    // A text that starts with "*** " is not accepted as a title; the application name takes its
    // place.
    return title.startsWith(QLatin1String("*** ")) ? s3String(QCoreApplication::applicationName()) : title;
}

QMessageBox::StandardButton s3BasicBox::show(Icon icon, const s3String& title, const s3String& text,
                                             StandardButtons buttons, StandardButton defaultButton,
                                             bool isNativeWindows)
{
    const s3String boxTitle = title.isEmpty() ? defaultTitle() : title;
    // Flag 199 writes the same line further down, so it is excluded here to keep the box from
    // being traced twice.
    if (glob::testFlag(195) && !glob::testFlag(199))
        glob::traceLine(s3Literal("WINDOW: %1\n%2").arg(boxTitle, text));
    bool native = isNativeWindows;
    if (glob::testFlag(335))
        native = true;
    // Tested after flag 335, so flag 336 wins when both are set.
    if (glob::testFlag(336))
        native = false;
    if (glob::testFlag(334)) {
        glob::traceLine(s3String("s3BasicBox::show") + s3Literal("() isNativeWindows=%1 title='%2' text='%3'")
                                                           .arg(s3String::fromBool(native), boxTitle, text));
    }
    // An automatic run reads the box from the trace and takes its default
    // answer: no one is there to close it.
    if (glob::testFlag(199)) {
        glob::traceLine(s3Literal("WINDOW: %1\n%2").arg(boxTitle, text));
        if (defaultButton != NoButton)
            return defaultButton;
        // Without a default button, the first offered one in this order is the answer: Yes and No
        // give Yes. A box that offers none of the four, such as one with No alone, gives NoButton.
        for (StandardButton answer : {Ok, Yes, Retry, Cancel})
            if (buttons & answer)
                return answer;
        return NoButton;
    }
    if (icon == Critical && s3LogFileStream::isOpen("error")) {
        s3LogFileStream::stream("error") << "s3BasicBox::show(): " << text << "\n";
        s3LogFileStream::stream("error").flush();
        return Ok;
    }
    // The native look comes with the window layer; until then both looks show
    // the Qt box, whose buttons and results are the same.
    s3BasicBox box(icon, boxTitle, text, buttons);
    // With NoButton the choice of the default is left to Qt.
    if (defaultButton != NoButton)
        box.setDefaultButton(defaultButton);
    return StandardButton(box.exec());
}

void s3ShowCriticalMessage(const s3String& text, bool isNativeWindows)
{
    // In an automatic run the text goes to the trace here, without a title, and show() is not
    // reached.
    if (glob::testFlags()->contains(199)) {
        glob::traceLine("WINDOW: " + localstr::trimBlanks(text));
        return;
    }
    s3BasicBox::show(QMessageBox::Critical, s3String(), text, QMessageBox::Ok,
                     QMessageBox::NoButton, isNativeWindows);
}

void s3ShowWarningMessage(const s3String& text)
{
    s3BasicBox::show(QMessageBox::Warning, s3String(), text, QMessageBox::Ok,
                     QMessageBox::NoButton, false);
}

void s3ShowInformationMessage(const s3String& text)
{
    s3BasicBox::show(QMessageBox::Information, s3String(), text, QMessageBox::Ok,
                     QMessageBox::NoButton, false);
}

// The default button is also the answer that an automatic run gets, so it should be one that may
// be taken unattended.
QMessageBox::StandardButton s3ShowCriticalQuestion(const s3String& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return s3BasicBox::show(QMessageBox::Critical, s3String(), text, buttons, defaultButton, true);
}

unsigned s3GetWinMessageBoxType(QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    unsigned type = 0;
    switch (icon) {
    case QMessageBox::Warning: type |= MbIconWarning; break;
    case QMessageBox::Critical: type |= MbIconError; break;
    // A question must show its own icon and buttons, or it cannot be answered.
    case QMessageBox::Information: type |= MbIconInformation; break;
    case QMessageBox::Question: type |= MbIconQuestion; break;
    default:
        if (glob::testFlag(334))
            glob::traceLine(s3Literal("s3GetWinMessageBoxType() unbekanntes Icon(%1)").arg(int(icon)));
        break;
    }
    using B = QMessageBox;
    // The combination is compared as a whole, so one button more, say Yes, No and Help, matches no
    // case and ends in the last branch with a plain OK box.
    if (buttons == B::Ok) {
        type |= MbOk;
    } else if (buttons == (B::Yes | B::No | B::Cancel)) {
        type |= MbYesNoCancel;
    } else if (buttons == (B::Yes | B::No)) {
        type |= MbYesNo;
    } else if (buttons == (B::Ok | B::Cancel)) {
        type |= MbOkCancel;
    } else if (buttons == (B::Retry | B::Cancel)) {
        type |= MbRetryCancel;
    } else {
        type |= MbOk;
        if (glob::testFlag(334)) {
            glob::traceLine(s3Literal("s3GetWinMessageBoxType(): unerwartete Schaltflaechen-Konfiguration: %1")
                                .arg(s3String::hex(unsigned(buttons))));
        }
    }
    // Yes and No with the question icon give 0x4 | 0x20 | 0x1000 | 0x40000 = 0x41024; a
    // right-to-left language adds 0x100000 and makes it 0x141024.
    type |= MbSystemModal | MbTopMost;
    if (rightToLeft())
        type |= MbRtlReading;
    if (glob::testFlag(334))
        glob::traceLine(s3Literal("s3GetWinMessageBoxType(): type=%1").arg(s3String::hex(type)));
    return type;
}

QMessageBox::StandardButton s3GetQtStandardButton(int result)
{
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    switch (result) {
    case IdOk: button = QMessageBox::Ok; break;
    case IdCancel: button = QMessageBox::Cancel; break;
    case IdYes: button = QMessageBox::Yes; break;
    case IdNo: button = QMessageBox::No; break;
    case IdRetry: button = QMessageBox::Retry; break;
    // A result without a counterpart, such as the 0 of a failed call, stays NoButton.
    default:
        if (glob::testFlag(334)) {
            glob::traceLine(s3Literal("s3GetQtStandardButton(): unerwartetes Ergebnis von MessageBox(): %1")
                                .arg(result));
        }
        break;
    }
    if (glob::testFlag(334))
        glob::traceLine(s3Literal("s3GetQtStandardButton() button=%1").arg(int(button)));
    return button;
}
