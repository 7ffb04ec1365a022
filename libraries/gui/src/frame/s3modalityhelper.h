#pragma once

// Keeps a dialog's window modal over its parent frame until the dialog's model
// has announced its end. Owned by the dialog's window.

#include <QPointer>

class s3EventModel;
class s3DocWindow;

class s3ModalityHelper
{
public:
    s3ModalityHelper(s3EventModel* model, s3DocWindow* parentFrame);

    // Asked before the window closes: true lets it close.
    bool s3shutdown();
    void release() { m_modal = 0; }
    int modalState() const { return m_modal; }
    s3DocWindow* parentFrame() const;
    s3EventModel* model() const;

private:
    QPointer<s3EventModel> m_model;
    QPointer<s3DocWindow> m_parentFrame;
    int m_modal = 2;
};
