/*
 * Reads command texts and link addresses. s3ReadCommand strips blanks and quotes and then sorts
 * the command into a kind by how it begins, which the other command functions build on. For links,
 * s3ReadLinkPairs finds where known key=value pairs start, and s3MaskLinkPasswords uses those
 * positions to blank out password values. Two further helpers detect control characters and make
 * them visible.
 */
#include <core/s3commandtext.h>

#include <algorithm>

namespace {

// Returns a view into the same characters, so the caller's string must outlive the result.
QStringView trimmedSpace(QStringView text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin).isSpace())
        ++begin;
    while (end > begin && text.at(end - 1).isSpace())
        --end;
    return text.mid(begin, end - begin);
}

bool isClientOnlyText(QStringView word)
{
    // These names must match the whole text apart from case, while the prefixes below accept
    // anything after them.
    for (const char* name : {"TestausgabeZeigen", "PrintMemoryStatus", "DumpConnections", "JetztDiagnosemeldungAusgeben"})
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    // The test console's crash and diagnostic commands all begin with "Debug".
    for (const char* prefix : {"ShowScreen:::", "Autotest::", "Debug"})
        if (word.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

bool startsWithLinkScheme(QStringView text)
{
    for (const char* scheme : {"vozuurl:", "vyx:", "vozucmd:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// Drops the leading "%" that marked the command as a local program; for other kinds the result is
// empty.
s3String s3CommandReading::programLine() const
{
    return kind == s3CommandKind::LocalProgram ? s3String(text.mid(1)) : s3String();
}

s3CommandReading s3ReadCommand(const s3String& command)
{
    QStringView text = trimmedSpace(QStringView(static_cast<const QString&>(command)));
    // Peels nested quotes layer by layer: "'%calc'" in double quotes loses both pairs and leaves
    // %calc. The size test keeps a lone quote character from counting as its own partner.
    while (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
           text.back() == text.front())
        text = trimmedSpace(text.mid(1, text.size() - 2));
    s3CommandReading reading;
    reading.text = s3String(text.toString());
    // The order matters: front() needs a text that is not empty, and the first matching kind wins.
    if (text.isEmpty())
        reading.kind = s3CommandKind::Empty;
    else if (text.front() == QLatin1Char('%'))
        reading.kind = s3CommandKind::LocalProgram;
    else if (startsWithLinkScheme(text))
        reading.kind = s3CommandKind::Link;
    else if (isClientOnlyText(text))
        reading.kind = s3CommandKind::ClientOnly;
    else
        reading.kind = s3CommandKind::Other;
    return reading;
}

bool s3IsClientOnlyCommand(const s3String& command)
{
    return s3ReadCommand(command).kind == s3CommandKind::ClientOnly;
}

namespace {

// Tab and line breaks count as control characters here; the range 0x80 to 0x9F does not.
bool isControlCharacter(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

} // namespace

bool s3HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isControlCharacter);
}

s3String s3VisibleControlCharacters(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // A line feed appears as "U+000A": four hexadecimal digits, padded with zeros and raised
        // to upper case.
        if (isControlCharacter(c))
            shown += QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return s3String(shown);
}

namespace {

// The keys a pair of a vozuurl address may start with, longest first where one
// begins another.
const QLatin1String kLinkKeys[] = {QLatin1String("DDESERVER"), QLatin1String("DDE"), QLatin1String("CLIENT"),
                                   QLatin1String("CMD"), QLatin1String("PATH2EXE"), QLatin1String("PASSWORD"),
                                   QLatin1String("DEBUG")};

// Returns -1 for a character that is no hexadecimal digit, which keyAt uses to reject a broken
// percent sequence.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The key that starts the text at `at` and is followed by "=", with the index
// of that "="; -1 when none does. A letter may be percent-encoded: an address
// reader decodes such letters before anyone splits the address.
int keyAt(QStringView text, int at, int* equals)
{
    for (int k = 0; k < int(sizeof kLinkKeys / sizeof kLinkKeys[0]); ++k) {
        const QLatin1String key = kLinkKeys[k];
        // p runs through the text separately from i because an encoded letter takes three
        // characters. In "%50ASSWORD=x" the "%50" yields 5 * 16 + 0 = 80, the letter P, and p ends
        // on the "=" at index 10.
        int p = at;
        bool matches = true;
        for (int i = 0; i < key.size() && matches; ++i) {
            const QChar wanted = QChar(key.at(i)).toCaseFolded();
            if (p < text.size() && text.at(p).toCaseFolded() == wanted) {
                ++p;
            } else if (p + 2 < text.size() && text.at(p) == QLatin1Char('%') && hexValue(text.at(p + 1)) >= 0 &&
                       hexValue(text.at(p + 2)) >= 0 &&
                       QChar(hexValue(text.at(p + 1)) * 16 + hexValue(text.at(p + 2))).toCaseFolded() == wanted) {
                p += 3;
            } else {
                matches = false;
            }
        }
        // Without the "=" directly after it, a key name is just part of some value.
        if (matches && p < text.size() && text.at(p) == QLatin1Char('=')) {
            *equals = p;
            return k;
        }
    }
    return -1;
}

} // namespace

// Lists the separators that are followed by a known key and "="; other "&" and "?" characters are
// treated as part of a value.
s3LinkPairs s3ReadLinkPairs(QStringView text)
{
    s3LinkPairs pairs;
    for (int i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&') && c != QLatin1Char('?'))
            continue;
        int equals = 0;
        if (keyAt(text, i + 1, &equals) < 0)
            continue;
        // A "?" counts only before the first "&" pair, and a later one of those replaces an
        // earlier one. The question position therefore lies before all the listed ampersands.
        if (c == QLatin1Char('&'))
            pairs.ampersands.append(i);
        else if (pairs.ampersands.isEmpty())
            pairs.question = i;
    }
    return pairs;
}

// In "?CLIENT=1&PASSWORD=ab&c&CMD=z" the whole "ab&c" is replaced by the mask, since "&c" starts
// no known pair. The key itself and the text from "&CMD" on are kept.
s3String s3MaskLinkPasswords(const s3String& text)
{
    const QStringView view(static_cast<const QString&>(text));
    const s3LinkPairs pairs = s3ReadLinkPairs(view);
    QVector<int> starts = pairs.ampersands;
    // Prepending keeps the positions ascending, which the copying below depends on.
    if (pairs.question >= 0)
        starts.prepend(pairs.question);
    // A value reaches to where the reader's next pair begins, "&" or not.
    QString masked;
    int copied = 0;
    for (int k = 0; k < starts.size(); ++k) {
        int equals = 0;
        // keyAt cannot return -1 here, because s3ReadLinkPairs lists only positions where it found
        // a key; the call is repeated to learn which key it was and where its "=" stands.
        if (kLinkKeys[keyAt(view, starts.at(k) + 1, &equals)] != QLatin1String("PASSWORD"))
            continue;
        masked += view.mid(copied, equals + 1 - copied);
        masked += QLatin1String(s3SecretMask);
        // Skips the secret value by resuming at the next pair, or at the end of the text after the
        // last one.
        copied = k + 1 < starts.size() ? starts.at(k + 1) : view.size();
    }
    masked += view.mid(copied);
    return s3String(masked);
}
