#pragma once

// What the program's style asks of the widgets it draws in its own way. The
// widgets answer it; the style knows no widget class.
#include <QString>

class s3ToolBarTheme;

// A caption the style draws in place of the widget's own text (static texts
// and check boxes keep one elided to their room).
class s3StyledCaption
{
public:
    virtual ~s3StyledCaption() = default;
    virtual QString styledCaption() const = 0;
    // The caption keeps its mnemonic markers for the style to show or hide.
    virtual bool styledMnemonics() const { return false; }
    // A check indicator drawn disabled while the widget stays enabled (read-only).
    virtual bool styledIndicatorDisabled() const { return false; }
};

// A group line: a bar with its title on it, or a line with its title in it.
class s3StyledGroupLine
{
public:
    virtual ~s3StyledGroupLine() = default;
    virtual bool styledIsBar() const = 0;
    virtual QString styledTitle() const = 0;
};

// A tool bar in its theme's colours: the bar's gradient behind the items, the
// border gradient along the bottom margin, button texts in the state's colour.
class s3StyledToolBar
{
public:
    virtual ~s3StyledToolBar() = default;
    virtual s3ToolBarTheme& buttonMetrics() = 0;
    virtual int topMargin() = 0;
    virtual int bottomMargin() = 0;
};
