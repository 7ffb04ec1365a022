#pragma once

// Interim makers: the generator's own makers for the kinds whose family has
// none yet (frames, the Qt look's scrolling pane, grid spaces), in both looks.
// Each row of the maker table that still names one of these waits for its
// family's makers; when a family lands, its row switches and its interim
// makers here are deleted.
#include "layout/s3layoutmakers.h"

#define S3_INTERIM_MAKER_PAIR(name)                                                                \
    s3IWidget* s3InterimQt##name(const s3LayoutElement& element, s3BuildContext& ctx);            \
    s3IWidget* s3InterimNative##name(const s3LayoutElement& element, s3BuildContext& ctx);

S3_INTERIM_MAKER_PAIR(Frame)
S3_INTERIM_MAKER_PAIR(GridSpace)

#undef S3_INTERIM_MAKER_PAIR

// The Qt look's pane, in a scroll area where it scrolls.
s3IWidget* s3InterimQtPane(const s3LayoutElement& element, s3BuildContext& ctx);

// The multi-line edit control that stands in for the native editor where the
// rich-edit class is not registered.
s3IWidget* s3InterimNativeEditor(const s3LayoutElement& element, s3BuildContext& ctx);

// The factory hook's placeholders: a marked pane until the widgets of tables,
// browsers and charts exist (both looks).
s3IWidget* s3MakePlaceholder(const s3LayoutElement& element, s3BuildContext& ctx);
