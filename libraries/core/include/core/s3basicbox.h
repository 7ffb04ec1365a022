#pragma once

#include <core/s3string.h>

#include <QMessageBox>

// The message box of the core library, for start-up errors, help texts and
// failures where the client's own layout-based boxes are not available. It
// never has a parent window.
class s3BasicBox : public QMessageBox
{
    Q_OBJECT
public:
    explicit s3BasicBox(QWidget* parent = nullptr);
    s3BasicBox(Icon icon, const s3String& title, const s3String& text, StandardButtons buttons,
               QWidget* parent = nullptr);
    ~s3BasicBox() override;

    // Returns the button that closed the box (Ok at once for a critical text
    // that went to the open error log).
    static StandardButton show(Icon icon, const s3String& title, const s3String& text,
                               StandardButtons buttons, StandardButton defaultButton,
                               bool isNativeWindows);
    using QMessageBox::show;
    // The title of a box without one: the white label's window title, else
    // message 890, else the application's name.
    static s3String defaultTitle();
};

void s3ShowCriticalMessage(const s3String& text, bool isNativeWindows = false);
void s3ShowWarningMessage(const s3String& text);
void s3ShowInformationMessage(const s3String& text);
QMessageBox::StandardButton s3ShowCriticalQuestion(const s3String& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton);

// Type bits of the native message box for a button set and an icon.
unsigned s3GetWinMessageBoxType(QMessageBox::StandardButtons buttons, QMessageBox::Icon icon);
// The standard button for a result of the native message box.
QMessageBox::StandardButton s3GetQtStandardButton(int result);
