/*
 * Decides whether a widget is a hit of the screen search. s3MatchesSearchPattern turns away empty
 * patterns and one reserved child name, takes the text to compare from s3SearchTextOf, and looks
 * at the widget's ancestors only after that text has matched.
 */
#include "frame/s3findcriteria.h"

#include "event/s3inputhandlerbase.h"
#include "model/s3childinfo.h"
#include "widget/s3windowfunctions.h"
#include "widget/s3iwidget.h"

#include <core/s3systemqueries.h>

s3String s3SearchTextOf(s3IWidget* widget, int what)
{
    if (!widget)
        return s3String();
    if (what == s3FindCriteria::ValueText)
        return widget->valueTextForScreenSearch();
    if (what == s3FindCriteria::Caption) {
        s3String caption = widget->sizeText();
        s3RemoveMnemonics(caption);
        return caption;
    }
    const s3ChildInfo* child = s3GetChildInfo(widget);
    // Value and caption have returned by now, so the flag bars only the names and the server id; a
    // widget without child info has neither.
    if (!child || (child->m_s3Item.m_flags & 1))
        return s3String();
    switch (what) {
    case s3FindCriteria::ChildName: return child->name();
    case s3FindCriteria::SecondChildName: return child->m_name2;
    case s3FindCriteria::ServerId: return s3String::number(child->m_s3Item.m_s3ID);
    default: return s3String();
    }
}

bool s3MatchesSearchPattern(s3IWidget* widget, const s3FindCriteria& criteria)
{
    if (!widget || criteria.pattern.isEmpty())
        return false;
    if (const s3ChildInfo* child = s3GetChildInfo(widget); child && child->name() == QLatin1String("dbObjectID"))
        return false;
    const s3String text = s3SearchTextOf(widget, criteria.what);
    if (text.isEmpty() || text.indexOfWord(criteria.pattern, 0, criteria.matchCase, criteria.wholeWord) < 0)
        return false;
    return !s3HasFlaggedAncestor(widget);
}
