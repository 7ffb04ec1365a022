#include "dialog/s3messagebox.h"

#include <core/s3basicbox.h>
#include <core/s3recentevents.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QStringList>

int s3ButtonSetFromName(const s3String& name)
{
    static const QStringList names = {"BU_OK",            "BU_YES_NO",    "BU_NO_YES",   "BU_YES_NO_CANCEL",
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

s3DocWindow* s3MessageBox(s3EventModel*, const s3String& dialogName, const s3String& title, const s3String& text,
                          int buttonSet, const s3String& iconName, bool, s3IWidget*)
{
    s3RecordService(dialogName, s3Literal("s3MessageBox"), text);
    if (glob::testFlags()->contains(199)) {
        // The test tool reads the box from the trace instead of waiting on it.
        s3TestausProxy::instance()->write(s3Literal("s3MessageBox('%1') %2: %3").arg(dialogName, iconName, text));
        return nullptr;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    if (iconName == QLatin1String("IDI_WARNING"))
        icon = QMessageBox::Warning;
    else if (iconName == QLatin1String("IDI_QUESTION"))
        icon = QMessageBox::Question;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    switch (buttonSet) {
    case BU_YES_NO:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case BU_NO_YES:
        buttons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::No;
        break;
    case BU_YES_NO_CANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case BU_NO_YES_CANCEL:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::No;
        break;
    case BU_OK_CANCEL:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case BU_CANCEL_OK:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        defaultButton = QMessageBox::Cancel;
        break;
    default:
        break;
    }
    s3BasicBox::show(icon, title, text, buttons, defaultButton, false);
    return nullptr;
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
