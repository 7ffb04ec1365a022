#pragma once

// The controller of a window whose main content is a text editor (the output
// window of server programs, the free-text editor): it finds the editor in its
// frames and runs the edit commands that work on any editor.

#include "model/s3eventmodel.h"

#include <QPointer>

class s3Editor;
class s3EditorWin;

class s3EditorEventModel : public s3EventModel
{
    Q_OBJECT
public:
    explicit s3EditorEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EditorEventModel() override;

    void recvEvent(s3Event& event) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;

    // Finds the first editor in the frames (native before Qt in each frame).
    bool editorInit();
    bool editorExists() const { return m_editorWin != nullptr || m_editor != nullptr; }
    void forgetEditors();
    // The first editor: the native one when there is one.
    s3IWidget* editorWidget() const;
    bool isEditorReadOnly() const;
    int lineCount() const;
    void setEditorFocus();
    // Called whenever the editor's text changes.
    virtual void editorTextChanged() {}

protected:
    s3EditorWin* editorWin() const { return m_editorWin; }
    s3Editor* editor() const { return m_editor; }

private:
    void find(bool replace);
    void deleteAll();
    void insertTab();

    s3EditorWin* m_editorWin = nullptr;
    s3Editor* m_editor = nullptr;
};
