#pragma once

// The controller of the built-in simple dialogs (message boxes, read-string,
// list and calendar dialogs): it keeps the id of the button that ended the
// dialog. Automatic tests preset the id.

#include "model/s3eventmodel.h"

enum s3DialogResultId {
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_YES = 3,
    ID_NO = 4,
    ID_RETRY = 5,
    ID_IGNORE = 6,
    ID_ABORT = 7,
};

class simpleEventModel : public s3EventModel
{
    Q_OBJECT
public:
    simpleEventModel();
    ~simpleEventModel() override;

    // The id of the button that ended the dialog; 0 while none did.
    int result() const { return m_result; }
    void setResult(int id) { m_result = id; }

    // A button of the dialog was pressed: "ID_OK" and "FileSaveClose" end the
    // dialog with ID_OK, "ID_CANCEL" and "FileCancelClose" with ID_CANCEL,
    // "ID_YES" ... "ID_ABORT" with their ids; false for any other name, which
    // a dialog may handle itself.
    virtual bool buttonPressed(const s3String& name);
    // The result id of an action name, 0 for none.
    static int resultIdOfName(const s3String& name);

private:
    int m_result = 0;
};

// Downcast to the simple dialogs' model; false (and null) for a null model or
// one of another class.
bool s3AsSimpleEventModel(s3EventModel* model, simpleEventModel*& simple);
// The result id of a simple dialog's model, -1 for a model of another class.
int s3SimpleDialogResult(s3EventModel* model);
