#pragma once

// The argument list that the program's entry builds before the application
// object exists: the program's own words without the "-ini" pair, the words of
// the main ini's "cmdline" value, and the default words of the Qt look.
#include <core/s3string.h>

#include <QByteArray>
#include <QList>
#include <QSet>

#include <vector>

// Splits 8-bit text into words: white space separates them; a double quote or
// an apostrophe quotes a stretch (blanks included) up to the same quote, which
// joins the letters before and after into one word when no blank follows; a
// backslash before a quote gives the quote itself, any other backslash stays.
QList<QByteArray> s3SplitWords(const QByteArray& text);

// Takes the program's words without the pair "-ini" and its file; the file
// (read as UTF-8) is returned in iniFile, empty when "-ini" is the last word.
QList<QByteArray> s3WithoutIniPair(int argc, char** argv, s3String* iniFile);

// The default words: " -style fusion -flag 490" and " -flag 491" (Qt styles,
// Qt frames), left out for a program named exactly "winvyx" and whenever
// "-oldgui" is given, so that such a start keeps the native look.
s3String s3DefaultWords(const QByteArray& programPath, const QList<QByteArray>& words, const s3String& cmdline);

// The whole list: the words, then the words of "cmdline" and the default
// words split in the local 8-bit code page; every "-lang" becomes "-language".
QList<QByteArray> s3CompleteArguments(const QList<QByteArray>& words, const QByteArray& programPath,
                                      const s3String& cmdline);

// The test flags that must be known before the application object exists
// (509, 512, 513, 514; "--enable-webgl-software-rendering" is 512).
QSet<int> s3EarlyTestFlags(const QList<QByteArray>& words);

// Rewrites the process's own argument area, once the words were copied, so
// that the command line other processes of the machine read shows every
// "-password" (and "-password=...") value as the fixed mask "********": not
// its characters, nor its length.
void s3HideSecretArguments(int argc, char** argv);
// The same over the given environment (the process's own: environ).
void s3HideSecretArguments(int argc, char** argv, char** envp);

// The built words as argc/argv for the application object; the storage lives
// as long as this object (for the whole run).
class s3ArgumentVector
{
public:
    explicit s3ArgumentVector(const QList<QByteArray>& words);
    Q_DISABLE_COPY(s3ArgumentVector)
    int& argc() { return m_argc; }
    char** argv() { return m_pointers.data(); }

private:
    QList<QByteArray> m_words;
    std::vector<char*> m_pointers;
    int m_argc = 0;
};
