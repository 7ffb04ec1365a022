// The program's argument list: the word splitter, the "-ini" pair, the
// "cmdline" words, the default words by program name and the early flags.
#include "s3mainarguments.h"

#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QList<QByteArray> words(std::initializer_list<const char*> list)
{
    QList<QByteArray> result;
    for (const char* w : list)
        result.append(QByteArray(w));
    return result;
}

} // namespace

TEST(ShellArguments, WordSplitterKeepsQuotedBlanksAndBackslashedQuotes)
{
    struct Case
    {
        const char* text;
        QList<QByteArray> expected;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"-flag 100", words({"-flag", "100"})},
        // The Part's example: two quoted words with blanks among plain ones.
        {"-server \"erp 1\" -username 'anna maria'", words({"-server", "erp 1", "-username", "anna maria"})},
        // A backslash before a quote gives the quote; other backslashes stay.
        {"a\\\"b c\\d", words({"a\"b", "c\\d"})},
        {"'it\\'s'", words({"it's"})},
        // A quoted stretch inside a word joins the letters around it.
        {"ab\"c d\"ef", words({"abc def"})},
        {"\"x\"y z", words({"xy", "z"})},
        // The other quote character inside a quoted stretch is a plain letter.
        {"\"a'b\" 'c\"d'", words({"a'b", "c\"d"})},
        // An empty quoted word is a word; an unclosed quote runs to the end.
        {"-x \"\" y", words({"-x", "", "y"})},
        {"\"open end", words({"open end"})},
        {"  lead   and   trail  ", words({"lead", "and", "trail"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(s3SplitWords(QByteArray(c.text)), c.expected);
    }
    // A NUL byte inside the buffer ends the text.
    EXPECT_EQ(s3SplitWords(QByteArray("one\0two", 7)), words({"one"}));
}

TEST(ShellArguments, IniPairLeavesTheListAndNamesTheMainIni)
{
    struct Case
    {
        std::vector<const char*> argv;
        QList<QByteArray> expected;
        const char* iniFile;
    } cases[] = {
        {{"winvyx", "-server", "a"}, words({"winvyx", "-server", "a"}), ""},
        {{"winvyx", "-ini", "/etc/x.ini", "-flag", "5"}, words({"winvyx", "-flag", "5"}), "/etc/x.ini"},
        // "-ini" as the last word: only that word goes, the file stays empty.
        {{"winvyx", "-flag", "5", "-ini"}, words({"winvyx", "-flag", "5"}), ""},
        // Byte comparison: "-INI" is an ordinary word.
        {{"winvyx", "-INI", "f"}, words({"winvyx", "-INI", "f"}), ""},
        {{"winvyx", "-ini", "Gr\xc3\xbc\xc3\x9f"
                            "e.ini"},
         words({"winvyx"}),
         "Gr\xc3\xbc\xc3\x9f"
         "e.ini"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.expected.join(' ').constData());
        s3String iniFile = s3Literal("stale");
        EXPECT_EQ(s3WithoutIniPair(int(c.argv.size()), const_cast<char**>(c.argv.data()), &iniFile), c.expected);
        EXPECT_EQ(iniFile, s3String(QString::fromUtf8(c.iniFile)));
    }
}

TEST(ShellArguments, DefaultWordsOnlyForOtherProgramNamesWithoutOldGui)
{
    const QList<QByteArray> plain = words({"x"});
    struct Case
    {
        const char* program;
        QList<QByteArray> words;
        const char* cmdline;
        bool defaults;
    } cases[] = {
        {"/opt/vozu/winvyx", plain, "", false},
        {"winvyx.exe", plain, "", false},
        {"/opt/WINVYX.EXE", plain, "", true}, // letter case counts
        {"/opt/winvyx-qt", plain, "", true},
        {"/opt/client", words({"x", "-oldgui"}), "", false},
        {"/opt/client", plain, "-server a  -oldgui", false},
        {"/opt/client", plain, "-OldGui", true},
        {"/opt/client", plain, "-oldguiX", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " / " + c.cmdline);
        const s3String defaults = s3DefaultWords(QByteArray(c.program), c.words, s3String(QString::fromUtf8(c.cmdline)));
        EXPECT_EQ(defaults, c.defaults ? s3String(" -style fusion -flag 490 -flag 491") : s3String());
    }
}

TEST(ShellArguments, ListTakesCmdlineWordsAndRenamesLang)
{
    EXPECT_EQ(s3CompleteArguments(words({"/opt/winvyx", "-lang", "D"}), "/opt/winvyx", s3Literal("-flag 100")),
              words({"/opt/winvyx", "-language", "D", "-flag", "100"}));
    EXPECT_EQ(s3CompleteArguments(words({"/opt/client"}), "/opt/client", s3Literal("-lang 'E'")),
              words({"/opt/client", "-language", "E", "-style", "fusion", "-flag", "490", "-flag", "491"}));
    // The same count of words as before ("-ini f" out, two cmdline words in)
    // still gives the new words to the application object.
    std::vector<const char*> argv{"/opt/winvyx", "-ini", "f.ini"};
    s3String ini;
    const QList<QByteArray> stripped = s3WithoutIniPair(3, const_cast<char**>(argv.data()), &ini);
    s3ArgumentVector vector(s3CompleteArguments(stripped, argv[0], s3Literal("-flag 100")));
    ASSERT_EQ(vector.argc(), 3);
    EXPECT_STREQ(vector.argv()[1], "-flag");
    EXPECT_STREQ(vector.argv()[2], "100");
    EXPECT_EQ(vector.argv()[3], nullptr);
}

TEST(ShellArguments, EarlyFlagsAreOnlyThoseNeededBeforeTheApplication)
{
    EXPECT_EQ(s3EarlyTestFlags(words({"w", "-flag", "512", "-flag", "100", "-flag", "509", "-flag"})),
              QSet<int>({512, 509}));
    EXPECT_EQ(s3EarlyTestFlags(words({"w", "--enable-webgl-software-rendering", "-flag", "x513"})), QSet<int>({512}));
    EXPECT_EQ(s3EarlyTestFlags(words({"w", "-flag", "513", "-flag", "514"})), QSet<int>({513, 514}));
}

TEST(ShellArguments, PasswordLeavesTheProcessCommandLine)
{
    // The words and the environment one after the other, as the system hands them over.
    for (const QByteArray& password : {QByteArray("geheim"), QByteArray("ein-sehr-langes-Kennwort")}) {
        SCOPED_TRACE(password.constData());
        static const char head[] = "winvyx\0-username\0anna\0-password\0";
        static const char tail[] = "\0--password=x1\0HOME=/home/anna\0";
        QByteArray block = QByteArray(head, sizeof head - 1) + password + QByteArray(tail, sizeof tail - 1);
        const int argEnd = block.indexOf("HOME=");
        std::vector<char*> argv;
        for (int at = 0; at < argEnd; at += int(std::strlen(block.data() + at)) + 1)
            argv.push_back(block.data() + at);
        char* envp[] = {block.data() + argEnd, nullptr};
        s3HideSecretArguments(int(argv.size()), argv.data(), envp);
        // What the process list reads: the text up to the first zero, the
        // block's last argument byte not zero.
        EXPECT_STREQ(block.constData(), "winvyx -username anna -password ******** --password=********");
        EXPECT_NE(block.at(argEnd - 1), '\0');
        EXPECT_FALSE(block.contains(password)) << "nothing of it stays behind the text";
        EXPECT_STREQ(envp[0], "HOME=/home/anna") << "the environment moved, unchanged";
        EXPECT_NE(envp[0], block.data() + argEnd);
        std::free(envp[0]);
    }
}
