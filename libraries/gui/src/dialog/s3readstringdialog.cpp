/*
 * Builds entry dialogs and reads their fields by name. The single-field dialog is a special case
 * of the general one: it makes a fields text with "Edit1", passes it on, then adds the mandatory
 * check and the focus. The readers that take a window find its model through one cast helper and
 * leave the decision whether a value may be read to the model's fieldText.
 */
#include "dialog/s3readstringdialog.h"

#include "dialog/s3dialogbuttons.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3dialoglayouts.h"
#include "model/dialog/s3readstringeventmodel.h"

namespace {

// Null for a null window and for one whose model is of another type, so the callers need a single
// test.
s3ReadStringEventModel* readStringModelOf(s3DocWindow* window)
{
    return window != nullptr ? dynamic_cast<s3ReadStringEventModel*>(window->eventModel()) : nullptr;
}

} // namespace

s3DocWindow* s3ReadMultiStringDialog(s3EventModel* model, const s3String& dialogName, const s3String& title,
                                     const s3String& fieldsLayoutText, bool modal, bool anyCharInNumberFields,
                                     bool readOnly, s3IWidget* placeBeside)
{
    const s3LayoutText layout = s3DialogLayouts::readMultiString(s3DialogTitle(title), fieldsLayoutText, readOnly,
                                                                 s3DialogBackgroundColor(), s3ButtonPaneColor());
    auto* dialog = new s3ReadStringEventModel(readOnly);
    // Set before the factory builds the window, so the model has it by the time initWidgets runs.
    dialog->setAnyCharInNumberFields(anyCharInNumberFields);
    s3DialogFactory factory(layout, s3DialogFactory::EndModelOnFailure | (modal ? s3DialogFactory::StartModal : 0),
                            model);
    factory.setWindowFlags(Qt::WindowFlags(0x3100));
    s3EventModel* built = dialog;
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    if (frame == nullptr)
        return nullptr;
    dialog->initWidgets();
    s3ConnectDialogButtons(frame, dialog);
    s3ShowDialog(frame, dialogName, placeBeside);
    return frame;
}

s3DocWindow* s3ReadStringDialog(s3EventModel* model, const s3String& dialogName, const s3String& title,
                                const s3String& prompt, const s3String& initialText, int lines, int width,
                                int maxChars, bool emptyAllowed, bool modal, bool password,
                                bool anyCharInNumberFields, bool readOnly, s3IWidget* placeBeside)
{
    // A given width is taken as it is, even below 30. Otherwise a title of 42 characters gives 42,
    // and one of 12 gives 30.
    const int chars = width > 0 ? width : qMax(30, s3TitleWidthInChars(title));
    // Without a positive maxChars the limit follows the line count: 299 for one line, 2999 for
    // several.
    const s3LayoutText fields = s3DialogLayouts::readStringFields(prompt, initialText, lines, chars,
                                                                  maxChars > 0 ? maxChars : (lines > 1 ? 2999 : 299),
                                                                  password, readOnly);
    s3DocWindow* frame = s3ReadMultiStringDialog(model, dialogName, title, fields, modal, anyCharInNumberFields,
                                                 readOnly, placeBeside);
    if (frame == nullptr)
        return nullptr;
    // Only this dialog makes its field mandatory by itself; after s3ReadMultiStringDialog the
    // caller names each such field through s3ReadStringDialogTrackField.
    if (!emptyAllowed)
        s3ReadStringDialogTrackField(frame, s3Literal("Edit1"));
    if (s3IWidget* edit = s3FrameWidgetNamed(frame, QStringLiteral("Edit1")))
        edit->setFocus(Qt::OtherFocusReason);
    return frame;
}

// Does nothing for a window without a read-string model.
void s3ReadStringDialogTrackField(s3DocWindow* window, const s3String& fieldName)
{
    if (s3ReadStringEventModel* model = readStringModelOf(window))
        model->trackField(fieldName);
}

bool s3ReadStringDialogText(s3DocWindow* window, s3String& text)
{
    return s3ReadStringDialogFieldText(window, s3Literal("Edit1"), text);
}

bool s3ReadStringDialogFieldText(s3DocWindow* window, const s3String& fieldName, s3String& text)
{
    s3ReadStringEventModel* model = readStringModelOf(window);
    return model != nullptr && model->fieldText(fieldName, text);
}

// Goes through the field's text, where a ticked box reads "1". On failure checked keeps the
// caller's value.
bool s3ReadStringDialogFieldChecked(s3DocWindow* window, const s3String& fieldName, bool& checked)
{
    s3String text;
    if (!s3ReadStringDialogFieldText(window, fieldName, text))
        return false;
    // Any other text counts as not checked, an empty one included.
    checked = text == QLatin1String("1");
    return true;
}

// For callers that hold the model but no window; a null model or one of another type gives false.
bool s3ReadStringDialogModelText(s3EventModel* model, s3String& text)
{
    auto* readString = dynamic_cast<s3ReadStringEventModel*>(model);
    return readString != nullptr && readString->fieldText(s3Literal("Edit1"), text);
}
