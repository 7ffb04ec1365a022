/*
 * Two independent sets of pure tests, one over function codes and one over field-type strings,
 * with the conversion between function names and codes.
 */
#pragma once

// Function codes of screen elements (a layout's FUNCTION attribute) and the
// classification of the server's field-type codes.

#include <core/s3string.h>

using s3Func = qint32;

// Gives 0 for an unknown name.
s3Func s3String2s3Func(const s3String& name);
// Gives an empty string for 0 and for an unknown code.
s3String s3Func2s3String(s3Func code);

bool s3IsDoHeadFunc(s3Func f);
bool s3IsDoTableFunc(s3Func f);
bool s3IsFinishHeadFunc(s3Func f);
bool s3IsFinishTableFunc(s3Func f);
bool s3IsHeadFunc(s3Func f);
// The table codes of both groups, DO and FINISH; s3IsHeadFunc is the counterpart for the head
// codes.
bool s3IsTableItemKind(s3Func f);
bool s3IsDoFunc(s3Func f);
bool s3IsFinishFunc(s3Func f);
bool s3IsDoOrFinishFunc(s3Func f);

bool s3IsCheckBoxFieldType(const s3String& type);
bool s3IsTextFieldType(const s3String& type);
bool s3IsBglpFieldType(const s3String& type);
bool s3IsDbObjectFieldType(const s3String& type);
bool s3IsNumberedRefFieldType(const s3String& type);
bool s3IsComboBoxFieldType(const s3String& type);
bool s3IsAzIFieldType(const s3String& type);
bool s3IsDbObjectLineFieldType(const s3String& type);
bool s3IsRightAlignedFieldType(const s3String& type);
bool s3IsNumericColumnFieldType(const s3String& type);
bool s3IsDateFieldType(const s3String& type);
bool s3IsDocumentFieldType(const s3String& type);
bool s3IsArtFieldType(const s3String& type);
