#pragma once

// An entry field as its creator, its input handler and the dialog models see
// it, whatever its look: code that holds an s3IWidget finds the field behind
// it with a dynamic_cast to this interface.
#include <core/s3range.h>
#include <core/s3string.h>

class s3IWidget;
struct s3ChildInfo;

class s3EditInterface
{
public:
    virtual ~s3EditInterface() = default;

    virtual s3IWidget* widget() = 0;
    virtual void setChildInfo(const s3ChildInfo& child) = 0;
    // 0 or less: no limit.
    virtual void setMaxLength(int n) = 0;
    virtual void setMaxLines(int n) = 0;
    // A typed or pasted ";" becomes a line break in multi-line fields.
    virtual void setSemicolonMode(bool on) = 0;
    virtual void setText(const s3String& text) = 0;
    virtual s3String text() const = 0;
    virtual void selectAll() = 0;
    virtual void deselect() = 0;
    // (anchor, cursor) positions.
    virtual void setSelection(const s3Range& range) = 0;
    virtual s3Range selection() const = 0;
    // A hint in item 1 of the status line of the field's window.
    virtual void showStatusInfo(const s3String& text) = 0;
    // Whether the field hides what is typed; its text then never reaches a trace.
    virtual bool isPasswordField() const = 0;
};

// The entry field behind a widget, or null.
s3EditInterface* s3EditInterfaceOf(s3IWidget* widget);
