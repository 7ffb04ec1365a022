/*
 * Builds the argument list for the application object and masks password values in the process's
 * own argument memory. s3Main first takes out the "-ini" pair, then has the words of "cmdline" and
 * the default words appended, and copies the result into an s3ArgumentVector. Only then may
 * s3HideSecretArguments run, because it overwrites the memory that argv points to.
 * s3EarlyTestFlags reads the completed list, so a flag given in "cmdline" counts too.
 */
#include "s3mainarguments.h"
#include <core/s3commandtext.h>

#include <QChar>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>
#include <unistd.h>

namespace {

bool isBlank(char c)
{
    // Where char is signed, bytes from 0x80 up are negative; the step through uchar keeps the code
    // within 0 to 255.
    return QChar::isSpace(uint(uchar(c)));
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

} // namespace

// For example, a "b c"d gives the two words a and b cd. An empty pair of quotes gives an empty
// word, and a quote that is never closed runs to the end of the text.
QList<QByteArray> s3SplitWords(const QByteArray& text)
{
    QList<QByteArray> words;
    const int n = text.size();
    int i = 0;
    while (true) {
        while (i < n && text[i] != '\0' && isBlank(text[i]))
            ++i;
        if (i >= n || text[i] == '\0')
            break;
        QByteArray word;
        char quote = 0;
        if (isQuote(text[i]))
            quote = text[i++];
        while (i < n && text[i] != '\0') {
            const char c = text[i];
            if (quote && c == quote) {
                quote = 0;
                ++i;
                if (i < n && isBlank(text[i]))
                    break;
            } else if (c == '\\' && i + 1 < n && isQuote(text[i + 1])) {
                // Holds inside a quoted stretch as well, since the backslash is met before the
                // quote it protects; the quote state stays as it was.
                word += text[i + 1];
                i += 2;
            } else if (!quote && isQuote(c)) {
                quote = c;
                ++i;
            } else if (!quote && isBlank(c)) {
                break;
            } else {
                word += c;
                ++i;
            }
        }
        words.append(word);
        if (i < n && text[i] == '\0')
            break; // the text ends here
        if (i < n)
            ++i; // the separator after the word
    }
    return words;
}

// The program's own name at index 0 is kept. If "-ini" occurs more than once, the last one
// decides.
QList<QByteArray> s3WithoutIniPair(int argc, char** argv, s3String* iniFile)
{
    QList<QByteArray> words;
    iniFile->clear();
    for (int i = 0; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (word == "-ini") {
            *iniFile = i + 1 < argc ? s3String(QString::fromUtf8(argv[i + 1])) : s3String();
            ++i;
            continue;
        }
        words.append(word);
    }
    return words;
}

s3String s3DefaultWords(const QByteArray& programPath, const QList<QByteArray>& words, const s3String& cmdline)
{
    // baseName() drops the folder and everything from the first dot, so "/opt/bin/winvyx.bin"
    // counts as "winvyx" too.
    const bool namedWinvyx = QFileInfo(QString::fromUtf8(programPath)).baseName() == QLatin1String("winvyx");
    const bool oldGuiInCmdline =
        cmdline.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).contains(QLatin1String("-oldgui"));
    if (namedWinvyx || oldGuiInCmdline || words.contains("-oldgui"))
        return s3String();
    // The leading blank matters: the caller appends this text directly to "cmdline".
    return s3Literal(" -style fusion -flag 490") + s3Literal(" -flag 491");
}

QList<QByteArray> s3CompleteArguments(const QList<QByteArray>& words, const QByteArray& programPath,
                                      const s3String& cmdline)
{
    QList<QByteArray> all = words;
    const QByteArray extra = (cmdline + s3DefaultWords(programPath, words, cmdline)).toLocal8Bit();
    all += s3SplitWords(extra);
    for (QByteArray& word : all)
        if (word == "-lang")
            word = "-language";
    return all;
}

QSet<int> s3EarlyTestFlags(const QList<QByteArray>& words)
{
    QSet<int> flags;
    for (int i = 0; i < words.size(); ++i) {
        if (words[i] == "--enable-webgl-software-rendering") {
            flags.insert(512);
        } else if (words[i] == "-flag") {
            // A missing or non-numeric word gives 0, which is not in the set below. The number's
            // word is not skipped, so in "-flag -flag 509" the second "-flag" still finds 509.
            const int number = i + 1 < words.size() ? words[i + 1].toInt() : 0;
            if (number == 509 || number == 512 || number == 513 || number == 514)
                flags.insert(number);
        }
    }
    return flags;
}

void s3HideSecretArguments(int argc, char** argv)
{
    s3HideSecretArguments(argc, argv, environ);
}

void s3HideSecretArguments(int argc, char** argv, char** envp)
{
    // The words as the process list shows them: every password value as the
    // fixed mask the trace shows, so that nothing tells its length.
    const char* const mask = s3SecretMask;
    QByteArray shown;
    bool secret = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray text(argv[i]);
        if (i > 0)
            shown += ' ';
        const bool option = text == "-password" || text == "--password";
        if (option && i + 1 < argc) {
            shown += text + ' ' + mask;
            ++i;
            secret = true;
        } else if (text.startsWith("-password=") || text.startsWith("--password=")) {
            shown += text.left(text.indexOf('=') + 1) + mask;
            secret = true;
        } else {
            shown += text;
        }
    }
    // Without a password the argument memory stays untouched.
    if (!secret || argc <= 0)
        return;
    // The words lie one after the other, the environment right behind them:
    // the whole block takes the shown text, ended by a zero. Environment
    // strings in the block move to the heap first.
    char* const begin = argv[0];
    // Checks that each word starts right after the zero of the one before; only then can the words
    // be overwritten as one block.
    char* end = begin;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != end) {
            // Words apart (not the process's own vector): each value is masked in its own room.
            for (int j = 1; j < argc; ++j) {
                const QByteArray text(argv[j]);
                char* value = nullptr;
                if ((text == "-password" || text == "--password") && j + 1 < argc)
                    value = argv[++j];
                else if (text.startsWith("-password=") || text.startsWith("--password="))
                    value = argv[j] + text.indexOf('=') + 1;
                for (; value && *value; ++value)
                    *value = '*';
            }
            return;
        }
        end += std::strlen(argv[i]) + 1;
    }
    char* const argEnd = end;
    // The mask can be longer than the value, so the text may need the environment's room: "x",
    // "-password", "ab" take 15 bytes with their zeros, while the masked text needs 20 and its own
    // zero.
    for (char** e = envp; e != nullptr && *e != nullptr && *e == end; ++e)
        end += std::strlen(*e) + 1;
    // Must come before the memset, or the environment entries would point at wiped memory.
    for (char** e = envp; e != nullptr && *e != nullptr; ++e)
        if (*e >= argEnd && *e < end)
            *e = strdup(*e);
    // Leaves at least one byte of the block for the closing zero.
    shown.truncate(int(end - begin) - 1);
    std::memset(begin, 0, size_t(end - begin));
    std::memcpy(begin, shown.constData(), size_t(shown.size()));
    // With the block's last byte not zero the system shows the text up to its
    // first zero (as setproctitle has it), not the zeros that follow.
    if (begin + shown.size() < argEnd - 1)
        argEnd[-1] = ' ';
}

s3ArgumentVector::s3ArgumentVector(const QList<QByteArray>& words) : m_words(words)
{
    // The non-const loop and data() detach the words from the caller's list, so the pointers lead
    // to this object's own writable bytes. They hold as long as m_words is not changed.
    for (QByteArray& word : m_words)
        m_pointers.push_back(word.data());
    // The closing null that argv has by convention; m_argc does not count it.
    m_pointers.push_back(nullptr);
    m_argc = m_words.size();
}
