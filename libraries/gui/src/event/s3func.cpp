/*
 * Maps function names to numeric codes and back, and sorts codes and field-type strings into
 * classes. The codes come from the place of a name in one list, and the range and set tests below
 * are written against those numbers. The field-type tests are built from three small matchers:
 * prefix, whole string and digit at a position. The lookup table is built once, at its first use.
 */
#include "event/s3func.h"

#include <core/s3testausproxy.h>

#include <QHash>

#include <initializer_list>

namespace {
// The code of a name is its place in this list, counted from 1: "GUI" is 1, "DO_OBJECT" 24,
// "CHANGE_LINE" 41. Inserting or moving an entry shifts all codes behind it and breaks the numbers
// in the tests below; new names belong at the end.
const char* const kNames[] = {
    "GUI",
    "GUIIMAGE",
    "GUIIMAGEVIEWER",
    "GUIUNITTEST",
    "GUI_CTL",
    "TEILMASKE",
    "DO_BROWSER",
    "LANGUAGE",
    "HELP_GUI_KEYBOARD_OVERVIEW",
    "HELP_GUI_KEYBOARD_GENERAL",
    "HELP_GUI_KEYBOARD_COMMAND",
    "HELP_GUI_KEYBOARD_MASK",
    "HELP_GUI_KEYBOARD_TABLE",
    "HELP_GUI_KEYBOARD_ZOOMLINE",
    "HELP_GUI_KEYBOARD_SELECTION",
    "HELP_GUI_KEYBOARD_EDITOR",
    "HELP_GUI_KEYBOARD_XQ",
    "HELP_GUI_KEYBOARD_BROWSER",
    "HELP_GUI_KEYBOARD_HTMLEDITOR",
    "GET_OBJECT",
    "SAVE_OBJECT",
    "CANCEL_OBJECT",
    "NEXT_OBJECT",
    "DO_OBJECT",
    "DO_TABLE",
    "DO_SUBMASK",
    "DO_SUBMASK_TAB",
    "DO_POPUP",
    "DO_POPUP_EXTRAS",
    "DO_POPUP_TAB",
    "DO_POPUP_TAB_EXTRAS",
    "FINISH_OBJECT_ANW",
    "FINISH_OBJECT_TABLE_ANW",
    "FINISH_OBJECT_ANW_SUBMASK",
    "FINISH_OBJECT_TABLE_ANW_SUBMASK",
    "FINISH_OBJECT_ANW_SUBMASK_LOCK",
    "FINISH_OBJECT_TABLE_ANW_SUBMASK_LOCK",
    "INS_LINE",
    "DEL_LINE",
    "PASTE_LINES",
    "CHANGE_LINE",
};

const QHash<s3String, s3Func>& funcTable()
{
    static const QHash<s3String, s3Func> table = [] {
        QHash<s3String, s3Func> t;
        s3Func code = 1;
        for (const char* name : kNames)
            t.insert(s3String(QString::fromLatin1(name)), code++);
        return t;
    }();
    return table;
}

bool oneOf(s3Func f, std::initializer_list<s3Func> codes)
{
    for (s3Func c : codes)
        if (c == f)
            return true;
    return false;
}

// Ignores case and looks at the start only, so a short prefix also takes in longer types; callers
// exclude those they don't mean.
bool begins(const s3String& type, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (type.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// The whole type must match: "B1" is found, "B12" is not.
bool equalsOne(const s3String& type, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (type == QLatin1String(v))
            return true;
    return false;
}

// A type too short for the position gives false, so at() stays within the string.
bool digitAt(const s3String& type, int pos) { return type.size() > pos && type.at(pos).isDigit(); }
} // namespace

s3Func s3String2s3Func(const s3String& name)
{
    // 0 stands for "no function"; the list itself starts at 1, so no name has it.
    const s3Func code = funcTable().value(name, 0);
    // Every control without a function comes here; the line is composed
    // only when some trace output is on.
    if (code == 0 && s3TestausProxy::instance()->isActive())
        s3TestausProxy::instance()->write(s3Literal("s3String2s3Func(%1): falscher Parameter").arg(name));
    return code;
}

s3String s3Func2s3String(s3Func code)
{
    s3String name;
    // Searches by value, which is linear over the table; codes are unique, so the first hit is the
    // only one. Code 0 gives an empty name without a trace line.
    for (auto it = funcTable().cbegin(); it != funcTable().cend(); ++it)
        if (it.value() == code) {
            name = it.key();
            break;
        }
    if (name.isEmpty() && code != 0)
        s3TestausProxy::instance()->write(s3Literal("s3Func2s3String(%1): falscher Parameter").arg(code));
    return name;
}

// The head and table tests split the ranges below between them: 24 to 31 is DO, 32 to 37 is
// FINISH, and each code there is either head or table.
bool s3IsDoHeadFunc(s3Func f) { return oneOf(f, {24, 26, 28, 29}); }
bool s3IsDoTableFunc(s3Func f) { return oneOf(f, {25, 27, 30, 31}); }
bool s3IsFinishHeadFunc(s3Func f) { return oneOf(f, {32, 34, 36}); }
bool s3IsFinishTableFunc(s3Func f) { return oneOf(f, {33, 35, 37}); }
bool s3IsHeadFunc(s3Func f) { return s3IsDoHeadFunc(f) || s3IsFinishHeadFunc(f); }
bool s3IsTableItemKind(s3Func f) { return s3IsDoTableFunc(f) || s3IsFinishTableFunc(f); }
bool s3IsDoFunc(s3Func f) { return f >= 24 && f <= 31; }
bool s3IsFinishFunc(s3Func f) { return f >= 32 && f <= 37; }
bool s3IsDoOrFinishFunc(s3Func f) { return f >= 24 && f <= 37; }

bool s3IsCheckBoxFieldType(const s3String& t) { return equalsOne(t, {"B", "B1", "ZAE", "ZAE0"}); }
bool s3IsTextFieldType(const s3String& t)
{
    // "T5" is a text type, while "TAZ" and "TN" types are taken out again.
    return begins(t, {"BT", "ST"}) || (begins(t, {"T"}) && !begins(t, {"TAZ", "TN"}));
}
bool s3IsBglpFieldType(const s3String& t) { return begins(t, {"BGLP"}); }
bool s3IsDbObjectFieldType(const s3String& t) { return begins(t, {"VL", "VP", "VID", "ID", "P"}); }
bool s3IsNumberedRefFieldType(const s3String& t)
{
    // The digit must follow the prefix directly: "VP1", "VPK1" and "P1" match, "VPX1" does not.
    return (begins(t, {"VP"}) && digitAt(t, 2)) || (begins(t, {"VPK"}) && digitAt(t, 3)) ||
           (begins(t, {"P"}) && digitAt(t, 1));
}
bool s3IsComboBoxFieldType(const s3String& t)
{
    return begins(t, {"AZK", "AZL", "AZS"}) || (begins(t, {"A"}) && digitAt(t, 1));
}
bool s3IsAzIFieldType(const s3String& t) { return begins(t, {"AZLI", "AZKI", "AZSI"}); }
bool s3IsDbObjectLineFieldType(const s3String& t) { return begins(t, {"AZM", "AK", "AN", "AS", "AU"}); }
bool s3IsRightAlignedFieldType(const s3String& t)
{
    // "I" and "N" would also take in "ID" and "NT" types, hence the exclusions.
    return begins(t, {"K", "R", "M", "AN", "AK", "GP", "ARTR"}) || (begins(t, {"I"}) && !begins(t, {"ID"})) ||
           (begins(t, {"N"}) && !begins(t, {"NT"})) || s3IsNumberedRefFieldType(t);
}
bool s3IsNumericColumnFieldType(const s3String& t) { return begins(t, {"I", "R", "M", "ARTR"}); }
bool s3IsDateFieldType(const s3String& t)
{
    return equalsOne(t, {"GD", "GD2", "GD7", "GD8"}) || begins(t, {"GW", "SD", "ARTD"});
}
bool s3IsDocumentFieldType(const s3String& t) { return begins(t, {"TN", "ARTF"}); }
bool s3IsArtFieldType(const s3String& t) { return begins(t, {"ART"}); }
