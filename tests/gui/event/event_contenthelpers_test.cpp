// The helpers of input handlers: the number-sign rule, the cut-off test of a
// widget's text, and mapping between widgets and the screen in both looks.
#include "frame_support.h"

#include "event/s3contenthelpers.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3testflagset.h>

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(ContentHelpers, TheNumberSignGoesOnlyIntoUrlFieldsOfScreensThatForbidIt)
{
    auto* model = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(Look::Qt, model);
    struct Case
    {
        const char* type;
        bool modelAllows;
        bool pasteWithFlag;
        // The result expected when the sign arrives as the paste column says. Only in the last row
        // do pasting and typing differ: with flag 194 set, a paste into a TEXT field of a
        // forbidding screen is allowed, while typing the same is refused.
        bool allowed;
    } cases[] = {
        {"TEXT", true, false, true},
        {"TEXT", false, false, false},
        {"URL", false, false, true},
        {"URL0", false, false, true},
        {"url", false, false, false},
        {"TEXT", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* field = new s3Widget<s3LineEditKind>(frame);
        s3ChildInfo info;
        info.m_name = s3String("Feld");
        info.m_s3Item.m_s3ID = 12;
        // The type is compared case-sensitively: on a screen that forbids the sign, "URL" and
        // "URL0" still take it, "url" does not.
        info.m_s3Item.m_s3Type = s3String(QString::fromLatin1(c.type));
        info.m_eventModel = model;
        info.m_win = field;
        model->registerWidget(field, info);
        model->setNumberCharAllowed(c.modelAllows);
        if (c.pasteWithFlag)
            glob::testFlags()->insert(194);
        EXPECT_EQ(s3NumberCharAllowed(field, c.pasteWithFlag, -1), c.allowed);
        EXPECT_EQ(s3NumberCharAllowed(field, false, -1), c.allowed && !c.pasteWithFlag) << "typed, the flag does not count";
        // Runs for every row, so a flag set by one row cannot change the result of a later row or
        // test.
        glob::testFlags()->remove(194);
        // The field leaves the model before it is deleted, so the model is not left with a
        // registration for a dead widget.
        model->unregisterWidget(field, info);
        delete field;
    }
    s3Widget<s3LineEditKind> outside(nullptr);
    EXPECT_TRUE(s3NumberCharAllowed(&outside, false, -1)) << "a widget outside any window takes it";
    delete frame;
}

TEST(ContentHelpers, TextIsCutOffWhenItReachesPastTheVisiblePart)
{
    s3DocWindow* frame = makeFrame(Look::Qt, QRect(100, 100, 400, 300));
    auto* field = new s3Widget<s3LineEditKind>(frame);
    field->setGeometry(10, 10, 60, 24);
    field->show();
    s3RefFont* slot = nullptr;
    s3RefFontDescriptor descriptor("font_test_cut", "font.test.cut", &slot, false, false, false);
    descriptor.setGuiDefaultFont();
    field->setFontDescriptor(&descriptor);
    ASSERT_TRUE(s3IsValidRefFont(field->refFont(false)));
    // Much wider than the 60 pixel field, so one end runs out whichever side it is aligned to;
    // "ab" fits, and an empty text has nothing to cut off.
    const s3String longText("Eine sehr lange Bezeichnung");
    EXPECT_TRUE(s3IsContentTruncatedBase(field, longText, Qt::AlignLeft, QMargins()));
    EXPECT_TRUE(s3IsContentTruncatedBase(field, longText, Qt::AlignRight, QMargins())) << "its right end shows, its start not";
    EXPECT_FALSE(s3IsContentTruncatedBase(field, s3String("ab"), Qt::AlignLeft, QMargins()));
    EXPECT_FALSE(s3IsContentTruncatedBase(field, s3String(), Qt::AlignLeft, QMargins()));
    // Half outside its window.
    field->setGeometry(370, 10, 60, 24);
    // The field now spans 370 to 430 in a window 400 wide. The short text fits the field but,
    // aligned right, stands in the part beyond the window's edge, so the helper must count what
    // the window cuts off and not just the field's width.
    EXPECT_TRUE(s3IsContentTruncatedBase(field, s3String("ab"), Qt::AlignRight, QMargins()));
    field->setFontDescriptor(nullptr);
    delete frame;
}

TEST(ContentHelpers, MappingWorksInBothLooksAndLeavesThePointWhenAWindowIsMissing)
{
    for (const Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        s3DocWindow* frame = makeFrame(look, QRect(100, 100, 400, 300));
        FormWidgets form;
        s3IWidget* a = form.field(look, frame, "A", QRect(10, 20, 100, 24));
        s3IWidget* b = form.field(look, frame, "B", QRect(50, 80, 100, 24));
        QPoint p(5, 6);
        ASSERT_TRUE(s3MapPoint(a, b, p));
        // A's point (5, 6) is (15, 26) in the frame, and B starts at (50, 80), which leaves (-35,
        // -54).
        EXPECT_EQ(p, QPoint(5 - 40, 6 - 60));
        QRect r(5, 6, 30, 10);
        // Going through the screen must end at the same offset as the direct mapping, with the
        // size of 30 by 10 unchanged; both calls change r in place.
        ASSERT_TRUE(s3MapRectToGlobal(a, r));
        ASSERT_TRUE(s3MapRectFromGlobal(b, r));
        EXPECT_EQ(r, QRect(-35, -54, 30, 10));
        if (look == Look::Native) {
            QPoint q(1, 2);
            ASSERT_TRUE(s3MapWindowPoints(hwndOf(a), hwndOf(b), q));
            EXPECT_EQ(q, QPoint(-39, -58));
            auto* late = new s3Widget<s3EditControlKind>(frame);
            QPoint kept(7, 8);
            EXPECT_FALSE(s3MapPoint(a, late, kept)) << "a native widget without its window yet";
            EXPECT_EQ(kept, QPoint(7, 8));
        }
        delete frame;
    }
    QScrollArea area;
    s3SetScrollBarContextMenu(&area, false);
    EXPECT_EQ(area.verticalScrollBar()->contextMenuPolicy(), Qt::PreventContextMenu);
    s3SetScrollBarContextMenu(&area, true);
    EXPECT_EQ(area.horizontalScrollBar()->contextMenuPolicy(), Qt::DefaultContextMenu);
    // With no scroll area there is no result to look at; the call only has to return.
    s3SetScrollBarContextMenu(nullptr, true);
}
