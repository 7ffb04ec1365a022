/*
 * Turns native messages, Qt key events and shortcut texts into a key with modifier bits, and such
 * a pair back into text. One static table of named keys feeds the virtual-key hashes and the list
 * of names and display texts. That list is built on first use, and s3InitShortcutKeyData builds it
 * again on demand. fromText takes what it can read, whereas parse refuses unknown text with a
 * reason.
 */
#include "s3shortcut.h"

#include "zapp/system.h"

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3useroptions.h>

#include <platform/winuser.h>

#include <QHash>
#include <QKeyEvent>

namespace {

// One row of the named keys: virtual key, Qt key, keypad, fixed name, and the
// display text as a dictionary number (0: a fixed display text, or none).
struct KeyRow
{
    int vk;
    int qtKey;
    // Needed because the Qt key alone is ambiguous: Key_5 belongs to NUMPAD5 and to the digit in
    // the main row.
    bool keypad;
    // Must be upper case and unique: the readers convert their text to upper case first, and
    // rowByName stops at the first match.
    const char* name;
    int message;
    const char* fixedDisplay;
};

// PAUSE and CANCEL share a display text but not a fixed name, so text written with fixed names
// still tells them apart.
const KeyRow kRows[] = {
    {0x70, Qt::Key_F1, false, "F1", 0, nullptr},
    {0x71, Qt::Key_F2, false, "F2", 0, nullptr},
    {0x72, Qt::Key_F3, false, "F3", 0, nullptr},
    {0x73, Qt::Key_F4, false, "F4", 0, nullptr},
    {0x74, Qt::Key_F5, false, "F5", 0, nullptr},
    {0x75, Qt::Key_F6, false, "F6", 0, nullptr},
    {0x76, Qt::Key_F7, false, "F7", 0, nullptr},
    {0x77, Qt::Key_F8, false, "F8", 0, nullptr},
    {0x78, Qt::Key_F9, false, "F9", 0, nullptr},
    {0x79, Qt::Key_F10, false, "F10", 0, nullptr},
    {0x7A, Qt::Key_F11, false, "F11", 0, nullptr},
    {0x7B, Qt::Key_F12, false, "F12", 0, nullptr},
    {VK_TAB, Qt::Key_Tab, false, "TAB", 0, "VK_Tab"},
    {VK_RETURN, Qt::Key_Return, false, "RETURN", 4229, nullptr},
    {VK_ESCAPE, Qt::Key_Escape, false, "ESCAPE", 4230, nullptr},
    {VK_PAUSE, Qt::Key_Pause, false, "PAUSE", 4231, nullptr},
    {VK_CANCEL, Qt::Key_Cancel, false, "CANCEL", 4231, nullptr},
    {VK_SPACE, Qt::Key_Space, false, "SPACE", 4232, nullptr},
    {VK_BACK, Qt::Key_Backspace, false, "BACKSPACE", 0, "VK_Backspace"},
    {VK_PRIOR, Qt::Key_PageUp, false, "PRIOR", 4233, nullptr},
    {VK_NEXT, Qt::Key_PageDown, false, "NEXT", 4234, nullptr},
    {VK_END, Qt::Key_End, false, "END", 4235, nullptr},
    {VK_HOME, Qt::Key_Home, false, "HOME", 4236, nullptr},
    {VK_LEFT, Qt::Key_Left, false, "LEFT", 4237, nullptr},
    {VK_UP, Qt::Key_Up, false, "UP", 4238, nullptr},
    {VK_RIGHT, Qt::Key_Right, false, "RIGHT", 4239, nullptr},
    {VK_DOWN, Qt::Key_Down, false, "DOWN", 4240, nullptr},
    {0x2A, Qt::Key_Print, false, "PRINT", 4241, nullptr},
    {VK_INSERT, Qt::Key_Insert, false, "INSERT", 4242, nullptr},
    {VK_DELETE, Qt::Key_Delete, false, "DELETE", 4243, nullptr},
    {VK_SCROLL, Qt::Key_ScrollLock, false, "SCROLL", 4259, nullptr},
    {VK_NUMPAD0 + 0, Qt::Key_0, true, "NUMPAD0", 4244, nullptr},
    {VK_NUMPAD0 + 1, Qt::Key_1, true, "NUMPAD1", 4245, nullptr},
    {VK_NUMPAD0 + 2, Qt::Key_2, true, "NUMPAD2", 4246, nullptr},
    {VK_NUMPAD0 + 3, Qt::Key_3, true, "NUMPAD3", 4247, nullptr},
    {VK_NUMPAD0 + 4, Qt::Key_4, true, "NUMPAD4", 4248, nullptr},
    {VK_NUMPAD0 + 5, Qt::Key_5, true, "NUMPAD5", 4249, nullptr},
    {VK_NUMPAD0 + 6, Qt::Key_6, true, "NUMPAD6", 4250, nullptr},
    {VK_NUMPAD0 + 7, Qt::Key_7, true, "NUMPAD7", 4251, nullptr},
    {VK_NUMPAD0 + 8, Qt::Key_8, true, "NUMPAD8", 4252, nullptr},
    {VK_NUMPAD0 + 9, Qt::Key_9, true, "NUMPAD9", 4253, nullptr},
    {VK_MULTIPLY, Qt::Key_Asterisk, true, "MULTIPLY", 4254, nullptr},
    {VK_ADD, Qt::Key_Plus, true, "ADD", 4255, nullptr},
    {VK_SUBTRACT, Qt::Key_Minus, true, "SUBTRACT", 4256, nullptr},
    {VK_DIVIDE, Qt::Key_Slash, true, "DIVIDE", 4257, nullptr},
    {VK_NUMLOCK, Qt::Key_NumLock, true, "NUMLOCK", 4258, nullptr},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);
// Adding or removing a row stops the build until this count is changed too.
static_assert(kRowCount == 46, "the key-name table has 46 rows");

bool g_keyDataPending = true;

// A letter or digit that is its own name.
bool isNamedByItself(int key)
{
    // For these keys the character, the virtual key and the Qt key have the same code ('A' is 0x41
    // in all three), so they need no table row.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

// A real character (not one of Qt's special keys) that a user can see.
bool isPrintableKey(int key)
{
    // The upper limit has to be tested before the cast, which keeps only 16 bits: Qt's F18
    // (0x01000041) would otherwise pass as "A".
    return key > 0 && key <= 0xFFFF && QChar(ushort(key)).isPrint() && !QChar(ushort(key)).isSpace();
}

bool keyDown(int vk)
{
    // The high bit says the key is down; the low bit is the toggle state and must not count.
    return GetKeyState(vk) & SHORT(0x8000);
}

// Removes every occurrence of the prefix; true when there was one.
bool takePrefix(QString& text, const QLatin1String& prefix)
{
    const int before = text.size();
    text.remove(prefix);
    return text.size() < before;
}

// The shared first steps of both readers: modifiers stripped from the
// upper-cased text, the rest left in `rest`.
int stripModifiers(QString& rest)
{
    // Prefixes are removed wherever they stand, so their order is free: "SHIFT+CTRL+A" and
    // "CTRL+SHIFT+A" both leave "A". "CTRL++" leaves "+", the key itself.
    int modifiers = 0;
    if (takePrefix(rest, QLatin1String("CTRL+")))
        modifiers |= s3KeyCombination::ControlBit;
    if (takePrefix(rest, QLatin1String("ALT+")))
        modifiers |= s3KeyCombination::AltBit;
    if (takePrefix(rest, QLatin1String("SHIFT+")))
        modifiers |= s3KeyCombination::ShiftBit;
    return modifiers;
}

// The first row with this fixed name; null when none.
const s3ShortcutKeyData* rowByName(const QString& name)
{
    for (const s3ShortcutKeyData& row : qAsConst(s3ShortcutKeyData::g_keyDataList))
        if (row.m_name == name)
            return &row;
    return nullptr;
}

} // namespace

// rowByName hands out pointers into this list; they hold only until buildKeyDataList replaces it.
QList<s3ShortcutKeyData> s3ShortcutKeyData::g_keyDataList;

s3ShortcutKeyData::s3ShortcutKeyData(int key, bool keypad, const s3String& name, const s3String& displayName)
    : m_key(key), m_keypad(keypad), m_name(name), m_displayName(displayName)
{
    // Turns "VK_Tab" into the shown "Tab".
    m_displayName.remove(QLatin1String("VK_"));
}

void s3ShortcutKeyData::buildKeyDataList()
{
    // Filled aside and assigned at the end, so the old list stays complete until the new one is
    // ready.
    QList<s3ShortcutKeyData> rows;
    rows.reserve(kRowCount);
    for (const KeyRow& r : kRows) {
        // F1 to F12 have neither a message number nor a fixed text and keep this empty string.
        s3String display;
        if (r.message != 0)
            display = s3GetMessageText(r.message);
        else if (r.fixedDisplay)
            display = s3String(QString::fromLatin1(r.fixedDisplay));
        rows.append(s3ShortcutKeyData(r.qtKey, r.keypad, s3String(QString::fromLatin1(r.name)), display));
    }
    g_keyDataList = rows;
}

void s3EnsureShortcutKeyData()
{
    if (!g_keyDataPending)
        return;
    // Cleared before building, so a call that comes back here during the build returns at once
    // instead of recursing.
    g_keyDataPending = false;
    s3ShortcutKeyData::buildKeyDataList();
}

void s3InitShortcutKeyData()
{
    // Builds even if the list exists, which fetches the display texts from the dictionary anew.
    g_keyDataPending = false;
    s3ShortcutKeyData::buildKeyDataList();
}

int s3ShortcutPrivat::virtualKey2QtKey(QChar virtualKey, bool keypad)
{
    // Both hashes are filled from the table on first use. Keeping them apart lets the caller learn
    // whether a key belongs to the keypad.
    static QHash<QChar, int> s_hash;
    static QHash<QChar, int> s_hashKeypad;
    if (s_hash.isEmpty())
        for (const KeyRow& r : kRows)
            if (!r.keypad)
                s_hash.insert(QChar(ushort(r.vk)), r.qtKey);
    if (s_hashKeypad.isEmpty()) {
        for (const KeyRow& r : kRows)
            if (r.keypad)
                s_hashKeypad.insert(QChar(ushort(r.vk)), r.qtKey);
        s3EnsureShortcutKeyData();
        // Each row goes into exactly one hash, here 31 and 15 for 46 rows. A virtual key repeated
        // within one group would overwrite its entry and make the sum too small.
        ASSERT(1111, s_hash.count() + s_hashKeypad.count() == s3ShortcutKeyData::g_keyDataList.count(),
               s3FormatKeyValue(s3Literal("s_hash.count()"), s_hash.count()) +
                   s3FormatKeyValue(s3Literal("s_hashKeypad.count()"), s_hashKeypad.count()) +
                   s3FormatKeyValue(s3Literal("s3ShortcutKeyData::g_keyDataList.count()"),
                                    s3ShortcutKeyData::g_keyDataList.count()));
    }
    return (keypad ? s_hashKeypad : s_hash).value(virtualKey, s3KeyCombination::EmptyKey);
}

s3KeyCombination::s3KeyCombination() : m_key(EmptyKey), m_modifiers(0) {}

s3KeyCombination::s3KeyCombination(int key, int modifiers) : m_key(key), m_modifiers(modifiers)
{
    s3EnsureShortcutKeyData();
    // Qt reports Shift+Tab as a key of its own. Folding it into Tab with Shift makes it equal to
    // what a native message or the text "SHIFT+TAB" gives.
    if (m_key == Qt::Key_Backtab) {
        m_key = Qt::Key_Tab;
        m_modifiers |= ShiftBit;
    }
}

s3KeyCombination s3KeyCombination::fromWinMsg(const s3NativeMessage* msg)
{
    s3EnsureShortcutKeyData();
    s3KeyCombination combination;
    if (!msg)
        return combination;
    // Ctrl with the right Alt is AltGr: it types a character ("@", "€") and
    // must never read as a Ctrl shortcut.
    const bool altGr = keyDown(VK_CONTROL) && keyDown(VK_RMENU);
    int modifiers = 0;
    if (keyDown(VK_CONTROL) && !altGr)
        modifiers |= ControlBit;
    if (msg->isContextCode() && !altGr)
        modifiers |= AltBit;
    // Unlike Ctrl and Alt, Shift still counts while AltGr is held.
    if (keyDown(VK_SHIFT))
        modifiers |= ShiftBit;
    int key = EmptyKey;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        const int vk = LOWORD(msg->wParam);
        if (vk == 0)
            break;
        const QChar code = QChar(ushort(vk));
        // The keypad is asked first: VK_NUMPAD5 (0x65) becomes Key_5 with the keypad bit. The main
        // row's 5 is in neither hash and keeps its own code 0x35, without the bit.
        key = s3ShortcutPrivat::virtualKey2QtKey(code, true);
        if (key != EmptyKey) {
            modifiers |= KeypadBit;
            break;
        }
        key = s3ShortcutPrivat::virtualKey2QtKey(code, false);
        // Both Enter keys send the same virtual key, and the keypad's is marked as extended. The
        // user option decides whether it acts as Tab; neither result gets the keypad bit.
        if (key == Qt::Key_Return && msg->isExtendedKey())
            key = glob::userOptions()->useEnter2Tab ? int(Qt::Key_Tab) : int(Qt::Key_Enter);
        else if (key == EmptyKey)
            key = vk;
        break;
    }
    case WM_CHAR:
    // These messages carry a character code, not a virtual key, so the hashes must not be asked.
    case WM_SYSCHAR: key = LOWORD(msg->wParam); break;
    default: break;
    }
    // Set directly, past the constructor's folding: the table gives Key_Tab for VK_TAB, so no
    // Backtab can come from it.
    combination.m_key = key;
    combination.m_modifiers = modifiers;
    return combination;
}

s3KeyCombination s3KeyCombination::fromKeyEvent(const QKeyEvent* event)
{
    if (!event)
        return s3KeyCombination();
    // Qt's modifier flags are used without translation, cut down to the mask; the constructor then
    // folds Backtab.
    return s3KeyCombination(event->key(), int(event->modifiers()) & ModifierMask);
}

s3KeyCombination s3KeyCombination::fromText(const s3String& text)
{
    s3EnsureShortcutKeyData();
    s3KeyCombination combination;
    if (text.isEmpty())
        return combination;
    QString rest = text.toUpper();
    // The modifiers stay even if no key is recognised: "CTRL+XYZ" gives Ctrl with the empty key.
    // Other single characters, such as "#", are not read here, though parse accepts them.
    combination.m_modifiers = stripModifiers(rest);
    if (rest.size() == 1 && isNamedByItself(rest.at(0).unicode())) {
        combination.m_key = rest.at(0).unicode();
    } else if (const s3ShortcutKeyData* row = rowByName(rest)) {
        combination.m_key = row->m_key;
        if (row->m_keypad)
            combination.m_modifiers |= KeypadBit;
    }
    return combination;
}

bool s3KeyCombination::parse(const s3String& text, s3KeyCombination& out, s3String* error)
{
    s3EnsureShortcutKeyData();
    // Refusing leaves out untouched, so the caller keeps its former combination; the reason is
    // written only if asked for.
    auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(QStringLiteral("empty shortcut"));
    // The limit applies to the trimmed text, so blanks around it do not count.
    if (trimmed.size() > 64)
        return refuse(QStringLiteral("shortcut text longer than 64 characters"));
    QString rest = trimmed.toUpper();
    const int modifiers = stripModifiers(rest);
    // Catches texts made of modifiers alone, such as "CTRL+".
    if (rest.isEmpty())
        return refuse(QStringLiteral("no key in '%1'").arg(trimmed));
    s3KeyCombination combination;
    combination.m_modifiers = modifiers;
    // No fixed name is a single character, so this test cannot hide a table row.
    if (rest.size() == 1 && (isNamedByItself(rest.at(0).unicode()) || isPrintableKey(rest.at(0).unicode()))) {
        combination.m_key = rest.at(0).unicode();
    } else if (const s3ShortcutKeyData* row = rowByName(rest)) {
        combination.m_key = row->m_key;
        if (row->m_keypad)
            combination.m_modifiers |= KeypadBit;
    } else {
        return refuse(QStringLiteral("unknown key name '%1' in '%2'").arg(rest, trimmed));
    }
    out = combination;
    if (error)
        error->clear();
    return true;
}

s3String s3KeyCombination::toText(bool fixedNames) const
{
    s3EnsureShortcutKeyData();
    // Modifiers without a key give no text at all.
    if (m_key == EmptyKey)
        return s3String();
    // The order is always Alt, Ctrl, Shift, whatever order was read: "SHIFT+ALT+F5" comes back as
    // "ALT+SHIFT+F5". Use fixed names for text to be read again, since the readers do not know the
    // display texts.
    s3String text;
    if (hasAlt())
        text += fixedNames ? s3String(QString::fromLatin1("ALT+")) : s3GetMessageText(4228);
    if (hasControl())
        text += fixedNames ? s3String(QString::fromLatin1("CTRL+")) : s3GetMessageText(4226);
    if (hasShift())
        text += fixedNames ? s3String(QString::fromLatin1("SHIFT+")) : s3GetMessageText(4227);
    // The keypad's Key_5 has the same code as the digit, so without this test NUMPAD5 would come
    // out as a plain "5".
    const bool keypad = hasKeypad();
    if (!keypad && isNamedByItself(m_key))
        return text + QChar(ushort(m_key));
    for (const s3ShortcutKeyData& row : qAsConst(s3ShortcutKeyData::g_keyDataList))
        if (row.m_key == m_key && row.m_keypad == keypad)
            return text + (fixedNames ? row.m_name : row.displayText());
    // A visible character without a row, such as "#", stands for itself.
    if (isPrintableKey(m_key))
        text += QChar(ushort(m_key));
    return text;
}

bool s3KeyCombination::isPlainCharacter() const
{
    // Space needs its own test because isPrintableKey leaves out white space. Alt, Shift and the
    // keypad bit do not rule a character out.
    return !hasControl() && (isPrintableKey(m_key) || m_key == Qt::Key_Space);
}
