#pragma once

// Keeps a window modal over its parent window until the window's model has
// announced its end: 2 modal, 1 ending (the end is on its way), 0 released.
// Owned by the modal window.
#include <QPointer>

class s3EventModel;
class s3DocWindow;

class s3ModalityHelper
{
public:
    s3ModalityHelper(s3EventModel* model, s3DocWindow* parentFrame);

    // Asked before the window closes: true lets it close now. The first
    // request of a modal window turns into the end of its model instead.
    bool s3shutdown();
    // Ends the modality; the parent forgets its modal child and, when asked,
    // comes to the front.
    void release(bool activateParent = false);
    // Tells the parent which window is modal over it.
    void registerModalChild(s3DocWindow* window);
    int modalState() const { return m_modal; }
    s3DocWindow* parent() const { return m_parentFrame.data(); }
    s3DocWindow* parentFrame() const { return m_parentFrame.data(); }
    s3EventModel* model() const;

private:
    QPointer<s3EventModel> m_model;
    QPointer<s3DocWindow> m_parentFrame;
    int m_modal = 2;
};
