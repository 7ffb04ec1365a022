// The small value types: ranges, points, characters, stop watch, icons, type names, beep.
#include <core/s3beeperror.h>
#include <core/s3char.h>
#include <core/s3point.h>
#include <core/s3range.h>
#include <core/s3standardicons.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3typename.h>

#include <platform/sound.h>

#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

namespace {
// Holds a flag set for the enclosing scope. The destructor removes it without looking at the
// earlier state, so use it for flags that are not already set.
struct FlagOn
{
    int flag;
    explicit FlagOn(int f) : flag(f) { glob::testFlags()->insert(f); }
    ~FlagOn() { glob::testFlags()->remove(flag); }
};

// Collects trace text while it is alive. The callback captures nothing, so the lines live in a
// function-local static; they outlast the object, which is why the constructor clears them. Two
// captures at a time would share one list.
struct TraceCapture
{
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    TraceCapture()
    {
        lines().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& t, bool) { lines() << t; });
    }
    ~TraceCapture() { s3TestausProxy::instance()->setCallback(nullptr); }
};

namespace typenames {
// The virtual destructor makes Base polymorphic. Without a virtual function C++ cannot find the
// dynamic type behind a Base pointer.
struct Base
{
    virtual ~Base() = default;
};
struct Derived : Base
{};
} // namespace typenames
} // namespace

TEST(s3RangeTest, UnorderedEnds)
{
    // first() keeps the order given, while min() and max() sort the ends. For 5 and 2 the span is
    // 5 - 2 = 3, but the length counts both ends: 2, 3, 4 and 5 make 4.
    const s3Range r(5, 2);
    EXPECT_EQ(r.first(), 5);
    EXPECT_EQ(r.min(), 2);
    EXPECT_EQ(r.max(), 5);
    EXPECT_EQ(r.span(), 3);
    EXPECT_EQ(r.length(), 4);
    EXPECT_TRUE(r.contains(3));
    EXPECT_FALSE(r.contains(6));
    // Offsets count from min(), not from first(): 2 gives 0 although the range begins at 5. A
    // value outside gives -1.
    EXPECT_EQ(r.offsetOf(2), 0);
    EXPECT_EQ(r.offsetOf(6), -1);
    // Equality ignores direction, so swapping the ends does not make a different range.
    EXPECT_EQ(s3Range(1, 3), s3Range(3, 1));
    EXPECT_NE(s3Range(1, 3), s3Range(1, 4));
    s3Range s(1, 3);
    s.swap();
    EXPECT_EQ(s.first(), 3);
    EXPECT_EQ(s3Range().first(), -1);
    EXPECT_EQ(s3Range(7).second(), 7);
}

TEST(s3PointTest, HandsOutAPOINT)
{
    // -3 would be lost in an unsigned coordinate and 40000 in a signed 16-bit one, so this pair
    // shows that both values pass unchanged.
    const POINT p = s3Point(QPoint(-3, 40000)).toPOINT();
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 40000);
}

TEST(s3CharTest, Classification)
{
    EXPECT_TRUE(s3Char('_').isWordChar());
    EXPECT_FALSE(s3Char(' ').isWordChar());
    EXPECT_TRUE(s3Char(0x00E4).isWordChar());
    EXPECT_TRUE(s3Char(0x0301).isWordChar()); // combining mark

    // 0x1F - 1 is 0x1E, the direct neighbour of 0x1F, which the next loop expects to be allowed.
    for (int code : {0x01, 0x1B, 0x02, 0x1F - 1})
        EXPECT_TRUE(s3Char(code).isForbiddenControl()) << code;
    // Being below 0x20 is not enough to be forbidden: tab, line feed, carriage return and NUL
    // pass. 0x7F and 0x85 are control characters too, but lie outside the forbidden set.
    for (int code : {0x09, 0x0A, 0x0B, 0x0D, 0x10, 0x13, 0x1F, 0x18, 0x00, 0x61, 0x7F, 0x85})
        EXPECT_FALSE(s3Char(code).isForbiddenControl()) << code;

    // Several codes sit at the edge of a wide block and have their narrow neighbour in the next
    // loop: 0x115F against 0x1160, and 0xFFE6 against 0xFFE7.
    for (int code : {0x4E00, 0xFF01, 0x1100, 0x115F, 0xFFE6, 0xAC00, 0x3000})
        EXPECT_TRUE(s3Char(code).isWide()) << code;
    for (int code : {0xFF61, 0x00E4, 0x1160, 0x2E9A, 0x303F, 0xFFE7, 0x41})
        EXPECT_FALSE(s3Char(code).isWide()) << code;

    // Comparison goes by character code, so 'A' (65) comes before 'a' (97) unless case is ignored.
    EXPECT_EQ(s3Char('b').compare(s3Char('a')), 1);
    EXPECT_LT(s3Char('A').compare(s3Char('a')), 0);
    EXPECT_EQ(s3Char('A').compare(s3Char('a'), Qt::CaseInsensitive), 0);
    EXPECT_EQ(s3Char(L'\u00e4').unicode(), 0x00E4);
    EXPECT_EQ(s3Char(QChar::LineFeed).unicode(), 10);
    EXPECT_TRUE(s3UseWideChars());
}

TEST(s3StopWatchTest, UnitsAndTotal)
{
    s3StopWatch ms(false);
    EXPECT_FALSE(ms.inMicroseconds());
    {
        // With flag 326 set, a watch counts in microseconds even though its constructor is given
        // false.
        FlagOn micro(326);
        s3StopWatch forced(false);
        EXPECT_TRUE(forced.inMicroseconds());
    }
    s3StopWatch us(true);
    QElapsedTimer wait;
    wait.start();
    // Busy wait of 2,000,000 ns, which is 2 ms or 2000 microseconds. us was started before it, so
    // its first reading cannot be smaller. The upper bound of ten seconds leaves room for a slow
    // machine.
    while (wait.nsecsElapsed() < 2000000) {
    }
    const qint64 first = us.elapsed(true);
    EXPECT_GE(first, 2000);
    EXPECT_LT(first, 10000000);
    // elapsed(true) adds its reading to the total and lets the clock run on. The second reading is
    // thus at least as large as the first: 2001 and then 2003 would make a total of 4004, not less
    // than 2 * 2001.
    us.elapsed(true);
    EXPECT_GE(us.total(), 2 * first);
    // start(false) keeps the total gathered so far; start(true) below sets it back to zero.
    us.start(false);
    EXPECT_GE(us.total(), 2 * first);
    us.start(true);
    EXPECT_EQ(us.total(), 0);
    // ms has been running since the top of the test, so it includes the 2 ms wait. elapsed(false)
    // reports without adding, hence the total of 0.
    EXPECT_GE(ms.elapsed(false), 2);
    EXPECT_EQ(ms.total(), 0);
}

TEST(s3StandardIconsTest, KnownNamesAndFallback)
{
    EXPECT_EQ(s3StandardIcons::pixmap(s3String("IDI_ERROR")), QStyle::SP_MessageBoxCritical);
    EXPECT_EQ(s3StandardIcons::pixmap(s3String("IDI_WARNING")), QStyle::SP_MessageBoxWarning);
    EXPECT_EQ(s3StandardIcons::pixmap(s3String("IDI_QUESTION")), QStyle::SP_MessageBoxQuestion);
    EXPECT_EQ(s3StandardIcons::pixmap(s3String("IDI_INFORMATION")), QStyle::SP_MessageBoxInformation);
    EXPECT_EQ(s3StandardIcons::pixmap(s3String("nonsense")), QStyle::SP_MessageBoxInformation);
    // The offscreen test application has a style, so the icon is real.
    EXPECT_FALSE(s3StandardIcons::icon(s3String("IDI_ERROR")).isNull());
}

TEST(s3TypeNameTest, DynamicAndMetaNames)
{
    typenames::Derived derived;
    const typenames::Base* base = &derived;
    EXPECT_STREQ(s3TypeName(base), "(anonymous namespace)::typenames::Derived");
    EXPECT_EQ(s3TypeNameString(base), QStringLiteral("(anonymous namespace)::typenames::Derived"));
    // A null pointer has no object whose type could be asked for, so the result is an empty
    // string.
    EXPECT_STREQ(s3TypeName(static_cast<const typenames::Base*>(nullptr)), "");
    QTimer timer;
    EXPECT_EQ(s3MetaClassName(&timer), QStringLiteral("QTimer"));
    EXPECT_EQ(s3MetaClassName(nullptr), QString());
}

TEST(s3BeepErrorTest, SwitchForceAndTone)
{
    TraceCapture trace;
    FlagOn traced(338);
    // The list of sound calls is shared, so it must be emptied before the sizes below mean
    // anything.
    clearSoundCalls();
    s3SetUseBeepError(false);
    EXPECT_FALSE(s3BeepError(false));
    EXPECT_TRUE(soundCalls().isEmpty());

    // Force overrides the switch, which is still off. Without flag 339 the sound is a message
    // beep, not a tone.
    EXPECT_TRUE(s3BeepError(true));
    ASSERT_EQ(soundCalls().size(), 1);
    EXPECT_FALSE(soundCalls().at(0).tone);
    EXPECT_EQ(soundCalls().at(0).type, UINT(MB_ICONASTERISK));

    {
        FlagOn tone(339);
        // The switch is not tied to this scope as the flag is, so it is turned off again by hand.
        s3SetUseBeepError(true);
        EXPECT_TRUE(s3BeepError(false));
        s3SetUseBeepError(false);
    }
    ASSERT_EQ(soundCalls().size(), 2);
    EXPECT_TRUE(soundCalls().at(1).tone);
    EXPECT_EQ(soundCalls().at(1).frequency, DWORD(440));
    EXPECT_EQ(soundCalls().at(1).duration, DWORD(200));

    // The silent first call leaves one line. Each of the two sounding calls leaves a second,
    // indented line naming the function it used.
    EXPECT_EQ(TraceCapture::lines(),
              QStringList({"s3BeepError(force=false, s3UseBeepError()=false)",
                           "s3BeepError(force=true, s3UseBeepError()=false)", "  MessageBeep()",
                           "s3BeepError(force=false, s3UseBeepError()=true)", "  Beep()"}));
}
