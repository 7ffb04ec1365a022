#pragma once

// What the constructor of an entry field knows of the field before its window
// exists: password mode, alignment, the layout's two read-only flags, the two
// colour switches and a text for the input handler. The layout generator
// fills one per EDIT field; table cells, combo boxes and test screens pass a
// default one.
#include <core/s3string.h>

struct s3EditFieldSpec
{
    bool m_password = false;
    int m_alignment = 1; // Qt::AlignLeft
    bool m_readOnly = false;
    bool m_readOnlyChange = false;
    // A text that reads as a negative number is drawn red (while the user
    // option useValueColor is on).
    bool m_valueColor = false;
    // Colours handed with a value apply whatever the user option says.
    bool m_customColors = false;
    s3String m_text;
};

// Whether an edit operation (1 "EditCut" ... 7 "EditRedo") changes the text.
inline bool s3IsModifyingEditOperation(int op)
{
    return op == 1 || op == 3 || op == 4 || op == 6 || op == 7;
}

// Whether a field whose server type code is this shows the value colour:
// codes beginning with I, R, M or ARTR, in either case.
bool s3EditFieldHasValueColor(const s3String& serverTypeCode);
