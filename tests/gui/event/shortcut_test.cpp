// Key combinations: shortcut texts read and printed, native key messages
// turned into the same combinations as Qt key events, and the checked reader
// that refuses what names no key.
#include "event/s3shortcut.h"
#include "zapp/system.h"

#include <core/s3messagedictionary.h>
#include <core/s3useroptions.h>

#include <platform/winuser.h>

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

constexpr int Shift = s3KeyCombination::ShiftBit;
constexpr int Ctrl = s3KeyCombination::ControlBit;
constexpr int Alt = s3KeyCombination::AltBit;
constexpr int Keypad = s3KeyCombination::KeypadBit;
// The key of a combination that names none. Modifiers may still be set beside it, as "CTRL+" read
// by fromText shows.
constexpr int Empty = s3KeyCombination::EmptyKey;

} // namespace

TEST(s3KeyCombinationTest, TextsReadAndPrintInFixedNames)
{
    struct Case
    {
        const char* text;
        int key;
        int modifiers;
        // Modifiers print in the order ALT, CTRL, SHIFT whatever order they were read in, and a
        // repeated one prints once: "ALT+CTRL+CTRL+DELETE" gives "ALT+CTRL+DELETE". Without a key
        // nothing prints, even when modifiers are set.
        const char* printed;
    } cases[] = {
        {"ctrl+shift+f3", Qt::Key_F3, Ctrl | Shift, "CTRL+SHIFT+F3"},
        {"SHIFT+ALT+X", 'X', Shift | Alt, "ALT+SHIFT+X"},
        {"CTRL+", Empty, Ctrl, ""},
        {"NUMPAD5", '5', Keypad, "NUMPAD5"},
        {"5", '5', 0, "5"},
        {"Tab", Qt::Key_Tab, 0, "TAB"},
        {"F12", Qt::Key_F12, 0, "F12"},
        {"return", Qt::Key_Return, 0, "RETURN"},
        {"CANCEL", Qt::Key_Cancel, 0, "CANCEL"},
        {"MULTIPLY", Qt::Key_Asterisk, Keypad, "MULTIPLY"},
        {"ALT+CTRL+CTRL+DELETE", Qt::Key_Delete, Alt | Ctrl, "ALT+CTRL+DELETE"},
        {"CTRL+,", Empty, Ctrl, ""},
        {"Strg+S", Empty, 0, ""},
        {"", Empty, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // fromText reports no error: "Strg+S" gives the empty combination, and "CTRL+" or "CTRL+,"
        // keeps Ctrl with no key. The checked reader, parse, refuses the first two and takes the
        // third as Ctrl with a comma.
        const s3KeyCombination k = s3KeyCombination::fromText(s3String(QString::fromLatin1(c.text)));
        EXPECT_EQ(k.key(), c.key);
        EXPECT_EQ(k.modifiers(), c.modifiers);
        EXPECT_EQ(k.toText(true), s3String(QString::fromLatin1(c.printed)));
    }
    // The key printed alone: without the keypad bit the digit is itself, a
    // comma is a printable character, Backtab is Tab with Shift.
    EXPECT_EQ(s3KeyCombination('5', 0).toText(true), s3String("5"));
    EXPECT_EQ(s3KeyCombination(',', Ctrl).toText(true), s3String("CTRL+,"));
    EXPECT_EQ(s3KeyCombination(Qt::Key_Backtab, 0), s3KeyCombination(Qt::Key_Tab, Shift));
    EXPECT_EQ(s3KeyCombination(Qt::Key_Backtab, 0).toText(true), s3String("SHIFT+TAB"));
    EXPECT_EQ(s3KeyCombination(Qt::Key_Menu, 0).toText(true), s3String()) << "a special key no row names prints nothing";
    EXPECT_EQ(s3KeyCombination().toText(true), s3String());
}

TEST(s3KeyCombinationTest, UserTextsComeFromTheDictionaryAndTheReaderStaysFixed)
{
    // The names as the dictionary now gives them, whichever test built them before.
    s3InitShortcutKeyData();
    const s3KeyCombination k = s3KeyCombination::fromText(s3String("ALT+CTRL+SHIFT+PRIOR"));
    // The expected text is four dictionary messages, one for each modifier and one for the key,
    // joined with nothing in between; a separator can only come from the messages themselves.
    EXPECT_EQ(k.toText(false), s3GetMessageText(4228) + s3GetMessageText(4226) + s3GetMessageText(4227) + s3GetMessageText(4233));
    EXPECT_EQ(s3KeyCombination(Qt::Key_Tab, 0).toText(false), s3String("Tab")) << "VK_ is taken off the fixed display name";
    EXPECT_EQ(s3KeyCombination(Qt::Key_F5, 0).toText(false), s3String("F5"));
    s3InitShortcutKeyData();
    EXPECT_EQ(s3KeyCombination::fromText(k.toText(true)), k);
    // The key data has been built again by now, and the list must still hold 46 rows: a repeated
    // build may not add to it.
    EXPECT_EQ(s3ShortcutKeyData::g_keyDataList.size(), 46);
}

TEST(s3KeyCombinationTest, CombinationsCompareByKeyAndModifiersAndHashByKey)
{
    const s3KeyCombination a(Qt::Key_F3, Ctrl);
    const s3KeyCombination b(Qt::Key_F3, Shift);
    EXPECT_NE(a, b);
    // The hash leaves the modifiers out, so Ctrl+F3 and Shift+F3 collide and are told apart by
    // comparison. That is valid for a hash table, as equal combinations still hash alike.
    EXPECT_EQ(qHash(a, 7u), qHash(b, 7u));
    EXPECT_EQ(qHash(a, 7u), uint(Qt::Key_F3) ^ 7u);
    EXPECT_TRUE(s3KeyCombination('a', Shift).isPlainCharacter());
    EXPECT_FALSE(s3KeyCombination('a', Ctrl).isPlainCharacter());
    EXPECT_FALSE(s3KeyCombination(Qt::Key_F1, 0).isPlainCharacter()) << "a function key is no character";
}

TEST(s3KeyCombinationTest, QtKeyEventsAndNativeKeyMessagesGiveTheSameCombinations)
{
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(s3KeyCombination::fromKeyEvent(&backtab), s3KeyCombination(Qt::Key_Tab, Shift));
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    EXPECT_EQ(s3KeyCombination::fromKeyEvent(&ctrlS), s3KeyCombination::fromText(s3String("CTRL+S")));
    EXPECT_EQ(s3KeyCombination::fromKeyEvent(nullptr), s3KeyCombination());
    EXPECT_EQ(s3KeyCombination::fromWinMsg(nullptr), s3KeyCombination());

    // Bits of a Windows key message's lParam: 24 marks an extended key, which tells keypad Enter
    // from the main Return, and 29 is the context code, set while Alt is down.
    const LPARAM extended = LPARAM(1) << 24;
    const LPARAM context = LPARAM(1) << 29;
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Turns keypad Enter into Tab, but only with the extended bit set: the main Return stays
        // Return with the option on.
        bool enter2Tab;
        int key;
        int modifiers;
    } cases[] = {
        {"F3", WM_KEYDOWN, 0x72, 0, false, Qt::Key_F3, 0},
        {"keypad 5", WM_KEYDOWN, VK_NUMPAD0 + 5, 0, false, '5', Keypad},
        {"keypad divide", WM_KEYDOWN, VK_DIVIDE, extended, false, '/', Keypad},
        {"main Return", WM_KEYDOWN, VK_RETURN, 0, true, Qt::Key_Return, 0},
        {"keypad Enter", WM_KEYDOWN, VK_RETURN, extended, false, Qt::Key_Enter, 0},
        {"keypad Enter as Tab", WM_KEYDOWN, VK_RETURN, extended, true, Qt::Key_Tab, 0},
        {"letter", WM_KEYDOWN, 'Q', 0, false, 'Q', 0},
        {"decimal point passes", WM_KEYDOWN, VK_DECIMAL, 0, false, VK_DECIMAL, 0},
        {"Alt from the context bit", WM_SYSKEYDOWN, 'F', context, false, 'F', Alt},
        {"character", WM_CHAR, 0xE4, 0, false, 0xE4, 0},
        {"no key", WM_KEYDOWN, 0, 0, false, Empty, 0},
        {"other message", WM_MOUSEMOVE, 5, context, false, Empty, Alt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The option is shared by the whole process, so each row sets its own value and the test
        // ends by setting it to false.
        glob::userOptions()->useEnter2Tab = c.enter2Tab;
        const s3NativeMessage msg(nullptr, c.message, c.wParam, c.lParam);
        // Alt is taken from the context bit even when the message is no key message: WM_MOUSEMOVE
        // with bit 29 set gives no key but still Alt.
        const s3KeyCombination k = s3KeyCombination::fromWinMsg(&msg);
        EXPECT_EQ(k.key(), c.key);
        EXPECT_EQ(k.modifiers(), c.modifiers);
    }
    glob::userOptions()->useEnter2Tab = false;
    // The second argument decides whether a keypad digit is translated: with false VK_NUMPAD0
    // gives no key, with true the digit 0.
    EXPECT_EQ(s3ShortcutPrivat::virtualKey2QtKey(QChar(ushort(VK_NUMPAD0)), false), Empty);
    EXPECT_EQ(s3ShortcutPrivat::virtualKey2QtKey(QChar(ushort(VK_NUMPAD0)), true), int(Qt::Key_0));
}

TEST(s3KeyCombinationTest, TextsFromOutsideAreRefusedWhenTheyNameNoKey)
{
    struct Case
    {
        const char* text;
        bool ok;
        int key;
        int modifiers;
    } cases[] = {
        {"CTRL+SHIFT+F3", true, Qt::Key_F3, Ctrl | Shift},
        {"  alt+x ", true, 'X', Alt},
        {"CTRL+,", true, ',', Ctrl},
        {"CTRL++", true, '+', Ctrl},
        {"NUMPAD0", true, '0', Keypad},
        {"CTRL+", false, 0, 0},
        {"CTRL+XYZ", false, 0, 0},
        {"Strg+S", false, 0, 0},
        {"A+CTRL+B", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"CTRL+ ", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as Alt+F1, which no row names, so a refused text that wrote to the target would
        // show.
        s3KeyCombination k(Qt::Key_F1, Alt);
        s3String error;
        // Blanks around the whole text are dropped, and in "CTRL++" the second plus is the key;
        // "A+CTRL+B", with a key standing before a modifier, is refused.
        EXPECT_EQ(s3KeyCombination::parse(s3String(QString::fromLatin1(c.text)), k, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(k.key(), c.key);
            EXPECT_EQ(k.modifiers(), c.modifiers);
            EXPECT_TRUE(error.isEmpty());
            s3KeyCombination back;
            EXPECT_TRUE(s3KeyCombination::parse(k.toText(true), back)) << "the fixed form reads back";
            EXPECT_EQ(back, k);
        } else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(k, s3KeyCombination(Qt::Key_F1, Alt)) << "a refused text leaves the target alone";
        }
    }
    s3KeyCombination k;
    // The error text may be left out, and a run of 65 letters names no key.
    EXPECT_FALSE(s3KeyCombination::parse(s3String(QString(65, QLatin1Char('A'))), k));
}
