#pragma once

// The controller of a window whose main content is a text editor (the output
// window of server programs, the free-text editor): it finds the editor in its
// frames and runs the edit and format commands that work on any editor: find,
// replace, go to line, save as, delete all, insert tab, right margin and
// paragraph wrap.

#include "model/s3eventmodelhistory.h"

class s3Editor;
class s3EditorWin;

class s3EditorEventModel : public s3EventModelHistory
{
    Q_OBJECT
public:
    explicit s3EditorEventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EditorEventModel() override;

    void recvEvent(s3Event& event) override;
    void initWidgets() override;
    void modalEnd(s3DocWindow* frame) override;

    // A native editor's selection becomes empty at its caret; always true.
    virtual bool collapseSelection(int, int);
    // Called whenever the editor's text changes.
    virtual void editorTextChanged() {}
    // Before a file's text goes in at the caret: a native editor's selection
    // shrinks to its start. False without editor.
    virtual bool insertFile(const s3String& fileName, bool temporary);

    // Finds the first editor in the frames (native before Qt in each frame).
    bool editorInit();
    bool editorExists() const { return m_editorWin != nullptr || m_editor != nullptr; }
    void forgetEditors();
    // The first editor: the native one when there is one.
    s3IWidget* editorWidget() const;
    bool isEditorReadOnly() const;
    // The first editor's file: its text replaces the editor's, or with insert
    // goes in at the caret. False with the reader's text when it cannot be read.
    bool readFile(const s3String& fileName, bool insert, s3String& errorText);
    bool writeFile(const s3String& fileName, s3String& errorText);
    bool isModified() const;
    void setModified(bool modified);
    int lineCount() const;
    void setEditorText(const s3String& text, bool modified);
    // The right margin in characters, 0 without one; only positive values are taken.
    int margin() const;
    void setMargin(int columns);
    void setEditorFocus();

    s3String saveFileName() const { return m_saveFileName; }
    void setSaveFileName(const s3String& name) { m_saveFileName = name; }

protected:
    s3EditorWin* editorWin() const { return m_editorWin; }
    s3Editor* editor() const { return m_editor; }

private:
    void find(bool replace);
    void fileSaveLocal();
    void deleteAll();
    void insertTab();
    void formatMargin();
    void wrapParagraphs();

    s3String m_saveFileName;
    s3EditorWin* m_editorWin = nullptr;
    s3Editor* m_editor = nullptr;
};
