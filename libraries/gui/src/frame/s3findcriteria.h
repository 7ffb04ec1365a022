#pragma once

// What a search in a screen looks for: a field's value, its caption, its
// child names or its server id, compared as a word or anywhere, in case or
// not. The screen search and the server's "put the focus on this child" use
// it.
#include <core/s3string.h>

class s3IWidget;

struct s3FindCriteria
{
    enum What { ValueText = 1,
                Caption = 2,
                ChildName = 3,
                SecondChildName = 4,
                ServerId = 5 };
    qint32 what = ValueText;
    s3String pattern;
    bool wholeWord = false;
    bool matchCase = false;
};

// The widget's text that the criteria compare, by what they look for; the
// names and the id only of children that lookups may not skip.
s3String s3SearchTextOf(s3IWidget* widget, int what);
// Whether the widget matches: never a database object id, never a widget
// inside a stashed part of the window.
bool s3MatchesSearchPattern(s3IWidget* widget, const s3FindCriteria& criteria);
