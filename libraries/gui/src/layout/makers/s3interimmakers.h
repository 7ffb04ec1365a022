#pragma once

// Interim makers: the generator's own makers for every kind, built on the
// widget layer's kinds (s3Widget over QLabel, QLineEdit, QPushButton, ...) in
// both looks. Each row of the maker table that still names one of these waits
// for its family's makers (s3layoutmakers.cpp says which); when a family lands,
// its row switches and its interim makers here are deleted.
#include "layout/s3layoutmakers.h"

#define S3_INTERIM_MAKER_PAIR(name)                                                                \
    s3IWidget* s3InterimQt##name(const s3LayoutElement& element, s3BuildContext& ctx);            \
    s3IWidget* s3InterimNative##name(const s3LayoutElement& element, s3BuildContext& ctx);

S3_INTERIM_MAKER_PAIR(Frame)
S3_INTERIM_MAKER_PAIR(Pane)
S3_INTERIM_MAKER_PAIR(Splitter)
S3_INTERIM_MAKER_PAIR(NoteBook)
S3_INTERIM_MAKER_PAIR(GridSpace)
S3_INTERIM_MAKER_PAIR(Static)
S3_INTERIM_MAKER_PAIR(MessageText)
S3_INTERIM_MAKER_PAIR(Edit)
S3_INTERIM_MAKER_PAIR(Editor)
S3_INTERIM_MAKER_PAIR(Button)
S3_INTERIM_MAKER_PAIR(ColorButton)
S3_INTERIM_MAKER_PAIR(CheckBox)
S3_INTERIM_MAKER_PAIR(ComboBox)
S3_INTERIM_MAKER_PAIR(GroupLine)
S3_INTERIM_MAKER_PAIR(Image)
S3_INTERIM_MAKER_PAIR(ImageAnimated)
S3_INTERIM_MAKER_PAIR(ProgressBar)
S3_INTERIM_MAKER_PAIR(Calendar)
S3_INTERIM_MAKER_PAIR(ListBox)

#undef S3_INTERIM_MAKER_PAIR

// The factory hook's placeholders: a marked pane until the widgets of tables,
// browsers and charts exist (both looks).
s3IWidget* s3MakePlaceholder(const s3LayoutElement& element, s3BuildContext& ctx);
