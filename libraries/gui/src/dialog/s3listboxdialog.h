#pragma once

// The list selection dialog "WaehleListboxDialog" over an event model: a list
// "selection" of rows with columns, a search menu and tool bar, OK and Cancel
// (OK alone when read-only). Its model is an s3ListBoxDialogEventModel.

#include "layout/s3dialoglayouts.h"

#include <core/s3string.h>

#include <QList>
#include <QStringList>

class s3DocWindow;
class s3EventModel;
class s3IWidget;

using s3ListBoxDialogRow = s3DialogLayouts::ListRow;

// alignments: "+" for a right-aligned column, "-" otherwise, one per heading.
// currentRow -1: the first selected row. With modal the dialog runs over the
// parent with its events stopped.
s3DocWindow* s3ListBoxDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                             const QStringList& headings, const QStringList& alignments,
                             const QList<s3ListBoxDialogRow>& rows, bool multiSelection, bool readOnly,
                             int currentRow, bool modal, s3IWidget* placeBeside);

// The selection of a finished list dialog: false when the window is no list
// dialog or the dialog did not end with OK.
bool s3ListBoxDialogResult(s3DocWindow* window, int& first, QList<int>& rows);
