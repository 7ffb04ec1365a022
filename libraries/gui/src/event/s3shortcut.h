#pragma once

// One value for a pressed key with its modifier keys, and the table of named
// keys that reads and prints shortcut texts ("CTRL+SHIFT+F3") and turns the
// virtual keys of native key messages into Qt keys, so that one key pressed
// in either look gives one combination.
#include <core/s3string.h>

#include <QChar>
#include <QList>

class QKeyEvent;
class s3NativeMessage;

class s3KeyCombination
{
public:
    // Modifier bits as Qt has them; the keypad marks a key of the numeric pad.
    enum : int {
        ShiftBit = 0x02000000,
        ControlBit = 0x04000000,
        AltBit = 0x08000000,
        MetaBit = 0x10000000,
        KeypadBit = 0x20000000,
        ModifierMask = int(0xFE000000),
        EmptyKey = 0x01ffffff,
    };

    // The empty combination.
    s3KeyCombination();
    // Backtab becomes Tab with Shift.
    s3KeyCombination(int key, int modifiers);

    // A native key or character message; empty for a null message.
    static s3KeyCombination fromWinMsg(const s3NativeMessage* msg);
    // A Qt key event; empty for a null event.
    static s3KeyCombination fromKeyEvent(const QKeyEvent* event);
    // Reads a shortcut text in fixed names the way the system always has: a
    // name it does not know leaves the key empty and keeps the modifiers.
    static s3KeyCombination fromText(const s3String& text);
    // Reads a shortcut text that comes from outside (settings, layouts, the
    // server). Refuses, with a reason in `error`, a text without a key, with a
    // key name no row knows, or with anything left over; a single printable
    // character is a key of its own, so every fixed form reads back.
    static bool parse(const s3String& text, s3KeyCombination& out, s3String* error = nullptr);

    // The fixed form (read back by fromText and parse) or the user's form.
    s3String toText(bool fixedNames) const;

    int key() const { return m_key; }
    int modifiers() const { return m_modifiers; }
    bool isEmpty() const { return m_key == EmptyKey; }
    bool hasShift() const { return m_modifiers & ShiftBit; }
    bool hasControl() const { return m_modifiers & ControlBit; }
    bool hasAlt() const { return m_modifiers & AltBit; }
    bool hasKeypad() const { return m_modifiers & KeypadBit; }
    // Without Ctrl, a key whose low 16 bits are a printable character.
    bool isPlainCharacter() const;

    bool operator==(const s3KeyCombination& other) const { return m_key == other.m_key && m_modifiers == other.m_modifiers; }
    bool operator!=(const s3KeyCombination& other) const { return !(*this == other); }

private:
    int m_key;
    int m_modifiers;
};

// Key XOR seed: the modifiers do not enter the hash.
inline uint qHash(const s3KeyCombination& combination, uint seed = 0)
{
    return uint(combination.key()) ^ seed;
}

// One row of the key-name table.
class s3ShortcutKeyData
{
public:
    s3ShortcutKeyData() = default;
    s3ShortcutKeyData(int key, bool keypad, const s3String& name, const s3String& displayName);

    // The display name, or the fixed name when there is none.
    s3String displayText() const { return m_displayName.isEmpty() ? m_name : m_displayName; }

    int m_key = s3KeyCombination::EmptyKey;
    bool m_keypad = false;
    s3String m_name;
    s3String m_displayName;

    // The 46 named keys in table order; display names in the current language.
    static QList<s3ShortcutKeyData> g_keyDataList;
    static void buildKeyDataList();
};

// Builds the key-name table on first use.
void s3EnsureShortcutKeyData();
// Builds it again, so that display names follow a newly chosen language.
void s3InitShortcutKeyData();

namespace s3ShortcutPrivat {
// The Qt key of a virtual key from the keypad rows or the other rows;
// 0x1ffffff when the chosen rows do not name it.
int virtualKey2QtKey(QChar virtualKey, bool keypad);
} // namespace s3ShortcutPrivat
