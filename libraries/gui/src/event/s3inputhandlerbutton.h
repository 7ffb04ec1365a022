#pragma once

// The input handlers of the simple controls: push buttons (with the document
// and link buttons), check boxes, captions and image panes. A click becomes
// the window's Click or Checked event; one given while the window waits for
// the server is kept and sent once after the answer. A check box remembers the
// state the window accepted, so a refused or failed change can be put back.
#include "event/s3inputhandlerbase.h"

#include <QPointer>

class s3CheckBox;
class s3BitmapPane;

class s3InputHandlerPushButton : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerPushButton(s3IWidget* button, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange,
                             s3ChildInfo* childInfo);
    ~s3InputHandlerPushButton() override;

    s3String text() const override;
    void initContextMenu(s3ContextMenu* menu) override;
    void focusHandler(QFocusEvent* event) override;
    bool keyPressHandler(QKeyEvent* event) override;
    s3MessageResult keyDownHandler(const s3NativeMessage& msg) override;
    s3MessageResult charHandler(const s3NativeMessage& msg) override;
    bool eventsRestarted(bool discard) override;
    void restoreValue() override;
    void click() override;

    bool clickQueued() const { return m_clickQueued; }

protected:
    // Right and Left move the focus as Tab and Backtab do, while events are on.
    bool keyRule(const s3KeyCombination& key);

private:
    bool m_clickQueued = false;
};

// The button beside a field that refers to a document: its menu offers to
// delete the document, locked while there is none yet.
class s3InputHandlerPushButtonDocument : public s3InputHandlerPushButton
{
    Q_OBJECT
public:
    // objectDocument: the document belongs to a database object (its menu has
    // the object's commands too).
    s3InputHandlerPushButtonDocument(s3IWidget* button, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange,
                                     bool objectDocument, s3ChildInfo* childInfo);
    ~s3InputHandlerPushButtonDocument() override;
    void initContextMenu(s3ContextMenu* menu) override;

private:
    bool m_objectDocument;
};

// The link button: its value is the link it keeps.
class s3InputHandlerPushButtonLink : public s3InputHandlerPushButton
{
    Q_OBJECT
public:
    using s3InputHandlerPushButton::s3InputHandlerPushButton;
    ~s3InputHandlerPushButtonLink() override;
    s3String text() const override;
    void initContextMenu(s3ContextMenu* menu) override;
};

// The selection button beside an object, object-line or date field: its click
// opens the field's selection, as the field's context entry does.
class s3InputHandlerSelectionButton : public s3InputHandlerPushButton
{
    Q_OBJECT
public:
    s3InputHandlerSelectionButton(s3IWidget* button, s3IWidget* field);
    ~s3InputHandlerSelectionButton() override;
    void click() override;

private:
    QPointer<QObject> m_field;
};

class s3InputHandlerCheckBox : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerCheckBox(s3CheckBox* box, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange,
                           s3ChildInfo* childInfo);
    ~s3InputHandlerCheckBox() override;

    s3String text() const override;
    void initContextMenu(s3ContextMenu* menu) override;
    bool keyPressHandler(QKeyEvent* event) override;
    s3MessageResult doHandler(const s3NativeMessage& msg) override;
    s3MessageResult charHandler(const s3NativeMessage& msg) override;
    void saveValue() override;
    bool eventsRestarted(bool discard) override;
    void restoreValue() override;
    // True when a change by the user must not happen now: while the window
    // waits the box shows the accepted state again; a read-only box reports
    // the attempt.
    virtual bool refuseChange(const s3NativeMessage* msg);

    void clicked() override;
    void click() override;

    bool acceptedState() const { return m_acceptedState; }
    bool changePending() const { return m_changePending; }
    bool clickQueued() const { return m_clickQueued; }

private:
    void setBox(bool on);
    bool boxState() const;

    s3CheckBox* m_checkBox;
    bool m_acceptedState = false;
    bool m_clickQueued = false;
    bool m_changePending = false;
};

class s3InputHandlerStaticText : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerStaticText(s3IWidget* label, s3RefFontDescriptor* font, s3ChildInfo* childInfo);
    ~s3InputHandlerStaticText() override;
    void initContextMenu(s3ContextMenu* menu) override;
    // A caption has no value the read-only rules could guard.
    bool mayChange(bool) const override { return true; }
};

class s3InputHandlerBitmapPane : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerBitmapPane(s3BitmapPane* pane, s3RefFontDescriptor* font, bool allowView, s3ChildInfo* childInfo);
    ~s3InputHandlerBitmapPane() override;
    // The name of the image shown.
    s3String text() const override;
    void initContextMenu(s3ContextMenu* menu) override;

private:
    s3BitmapPane* m_pane;
    bool m_allowView;
};
