/*
 * Checks the language table: letters, names, locales, text direction, charset rows and folders,
 * and how a language is chosen at start-up. s3SetLanguage changes state of the whole process,
 * including the default QLocale and the layout direction of the application, and the other calls
 * read that state. The fixture therefore returns to German and the C locale after each of its
 * tests.
 */
#include <core/s3language.h>
#include <core/s3charsetinfo.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class LanguageTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The flag goes first, because s3SetLanguage reads it and would otherwise leave the layout
        // right to left. The default locale comes last, because s3SetLanguage sets it too.
        glob::testFlags()->remove(229);
        s3SetGermanLanguageHasSubDirectory(false);
        s3SetLanguage("D", "");
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(LanguageTest, LettersAndTheirLocales)
{
    const QStringList letters = s3LanguageLetters();
    ASSERT_EQ(letters.size(), 32);
    // The position of a letter is also its row in the charset table: "R" is at index 6 and "7" at
    // index 31.
    EXPECT_EQ(letters.join(QString()), "DEFSIPRUCT123AOBNMXYLWGQHZKVJ987");

    struct Case
    {
        const char* letter;
        const char* locale;
        const char* qtLocale;
        bool rightToLeft;
    };
    // A lower-case letter is accepted and stored in upper case. An individual language without a
    // locale, such as "2", uses its digit for both names.
    const Case cases[] = {
        {"D", "de", "de_DE", false},
        {"e", "en", "en_GB", false},
        {"A", "en-US", "en_US", false},
        {"Q", "zh-CN", "zh_CN", false},
        {"C", "cs", "cs_CZ", false},
        {"V", "ar", "ar_EG", true},
        {"J", "fa", "fa_IR", true},
        {"8", "ur", "ur_PK", true},
        {"7", "ja", "ja_JP", false},
        {"2", "2", "2", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(s3SetLanguage(c.letter, "")) << c.letter;
        EXPECT_EQ(s3CurrentLanguage(), QString::fromLatin1(c.letter).toUpper());
        EXPECT_EQ(s3CurrentLocaleName(), c.locale) << c.letter;
        EXPECT_EQ(s3CurrentQtLocaleName(), c.qtLocale) << c.letter;
        EXPECT_EQ(s3IsRightToLeft(), c.rightToLeft) << c.letter;
        // The cases run in one process, so "7" after "8" also shows that the direction returns to
        // left to right.
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

TEST_F(LanguageTest, SetLanguageRefusesUnknownLettersAndKeepsTheCLocaleOut)
{
    ASSERT_TRUE(s3SetLanguage("e", ""));
    EXPECT_EQ(QLocale().name(), "en_GB");
    EXPECT_FALSE(s3SetLanguage("x1", ""));
    EXPECT_FALSE(s3SetLanguage("", ""));
    // Both refused calls leave the language set before them.
    EXPECT_EQ(s3CurrentLanguage(), "E");
    // An individual language without a locale makes the C locale: the default stays.
    ASSERT_TRUE(s3SetLanguage("1", ""));
    EXPECT_EQ(QLocale().name(), "en_GB");
    EXPECT_TRUE(s3CurrentLanguageIsIndividual());
    EXPECT_EQ(s3GetLanguageCharset(), 1);
    EXPECT_EQ(s3GetLanguageWritingSystem(), int(QFontDatabase::Any));
    EXPECT_EQ(s3GetLanguageCharsetName(), "");
}

TEST_F(LanguageTest, FlagMakesEveryLanguageRightToLeft)
{
    // Set before the language, since the direction is worked out when the language is chosen.
    glob::testFlags()->insert(229);
    ASSERT_TRUE(s3SetLanguage("D", ""));
    EXPECT_TRUE(s3IsRightToLeft());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
}

TEST_F(LanguageTest, CharsetRecords)
{
    EXPECT_EQ(s3GetCharsetInfo(0).charsetName, "ANSI_CHARSET");
    EXPECT_EQ(s3GetCharsetInfo(6).charset, 204);
    EXPECT_EQ(s3GetCharsetInfo(25).scriptName, "Greek");
    EXPECT_EQ(s3GetCharsetInfo(27).writingSystem, int(QFontDatabase::Arabic));
    EXPECT_EQ(s3GetCharsetInfo(31).charsetName, "SHIFTJIS_CHARSET");
    EXPECT_EQ(s3GetCharsetInfo(-1).charsetName, "ANSI_CHARSET");
    // The last row is 31, so 32 is the first index past the end; like a negative one it falls back
    // to row 0.
    EXPECT_EQ(s3GetCharsetInfo(32).charsetName, "ANSI_CHARSET");
    ASSERT_TRUE(s3SetLanguage("T", ""));
    EXPECT_EQ(s3GetLanguageCharsetName(), "TURKISH_CHARSET");
    EXPECT_EQ(s3GetLanguageCharset(), 162);
}

TEST_F(LanguageTest, LookupFromNamesAndLocales)
{
    struct Case
    {
        const char* name;
        const char* letter;
    };
    // Case does not matter, a region can select its own language ("en-us" gives "A", not "E"), and
    // an unknown or empty name gives an empty letter.
    const Case cases[] = {{"e", "E"}, {"EN", "E"}, {"en-us", "A"}, {"Individ.2", "2"}, {"zh-tw", "H"}, {"klingon", ""}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(s3LanguageFromLocaleName(c.name), c.letter) << c.name;
    EXPECT_EQ(s3LanguageFromLocale(QLocale(QStringLiteral("pt_BR"))), "G");
    EXPECT_EQ(s3LanguageFromLocale(QLocale(QStringLiteral("en_US"))), "A");
    // The POSIX locale of a process without LANG is no language (not Czech).
    EXPECT_EQ(s3LanguageFromLocale(QLocale::c()), "");
    // Blanks and tabs separate the names, runs of them count once, and the unknown "xx" is
    // skipped.
    EXPECT_EQ(s3LanguagesFromList(" de  xx en-US\tfr "), QStringList({"D", "A", "F"}));
}

TEST_F(LanguageTest, StartUpChoiceFallsBackToEnglishUsThenGerman)
{
    s3InitLanguage("q", "", "", QLocale::c());
    EXPECT_EQ(s3CurrentLanguage(), "Q");
    s3InitLanguage("zz", "zz", "", QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(s3CurrentLanguage(), "F");
    // The sources are tried in order: "zz" is unknown and the second is empty, so "nl" wins before
    // the French system locale is asked.
    s3InitLanguage("zz", "", "nl", QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(s3CurrentLanguage(), "N");
    s3InitLanguage("", "", "", QLocale(QStringLiteral("sw_KE")));
    EXPECT_EQ(s3CurrentLanguage(), "A");
}

// The login window offers these first: option, stored, ini, system; each once,
// names of no language skipped.
TEST_F(LanguageTest, LoginCandidatesInOrderWithoutRepeats)
{
    EXPECT_EQ(s3LanguageCandidates("en", "de", "fr", QLocale(QStringLiteral("it_IT"))),
              QStringList({"E", "D", "F", "I"}));
    // "klingon" names no language, and the third name and the system locale both give "D", which
    // appears once.
    EXPECT_EQ(s3LanguageCandidates("", "klingon", "D", QLocale(QStringLiteral("de_DE"))), QStringList({"D"}));
    EXPECT_EQ(s3LanguageCandidates("", "", "", QLocale::c()), QStringList());
}

TEST_F(LanguageTest, IndividualLanguagesAndFolders)
{
    EXPECT_EQ(s3LanguageName("1"), "Individ.1");
    EXPECT_FALSE(s3SetIndividualLanguageName("1", ""));
    // Only the individual languages can be renamed, and not to an empty name.
    EXPECT_FALSE(s3SetIndividualLanguageName("D", "x"));
    EXPECT_TRUE(s3SetIndividualLanguageName("3", "Plattdeutsch"));
    // The new name also works for the lookup, again without regard to case.
    EXPECT_EQ(s3LanguageFromLocaleName("plattdeutsch"), "3");
    ASSERT_TRUE(s3SetLanguage("3", "nds_DE"));
    EXPECT_EQ(s3CurrentLocaleName(), "nds_DE");
    EXPECT_EQ(s3CurrentLanguageName(), "Plattdeutsch");
    // TearDown does not reset names, so the default is put back here for later tests.
    EXPECT_TRUE(s3SetIndividualLanguageName("3", "Individ.3"));

    // German has no folder of its own unless the switch below is on; the others use their letter
    // and a slash.
    EXPECT_EQ(s3LanguageDir("D"), "");
    EXPECT_EQ(s3LanguageDir("E"), "E/");
    s3SetGermanLanguageHasSubDirectory(true);
    EXPECT_EQ(s3LanguageDir("D"), "D/");
    EXPECT_EQ(s3LanguageName(""), "");
    EXPECT_EQ(s3LanguageName("?"), "");
    EXPECT_EQ(s3MissingMessageText(1234), "*** 1234 ***");
}

} // namespace

TEST(CharsetInfo, RowsOfLanguageLetters)
{
    // Rows are found through the letters, so a change to the order of only one of the two tables
    // shows up here.
    const int r = s3LanguageLetters().indexOf("R");
    const int seven = s3LanguageLetters().indexOf("7");
    EXPECT_EQ(s3GetCharsetInfo(r).charsetName, s3String("RUSSIAN_CHARSET"));
    EXPECT_EQ(s3GetCharsetInfo(r).charset, 204);
    EXPECT_EQ(s3GetCharsetInfo(r).scriptName, s3String("Cyrillic"));
    EXPECT_EQ(s3GetCharsetInfo(r).writingSystem, 3);
    EXPECT_EQ(s3GetCharsetInfo(seven).charsetName, s3String("SHIFTJIS_CHARSET"));
    EXPECT_EQ(s3GetCharsetInfo(seven).charset, 128);
    EXPECT_EQ(s3GetCharsetInfo(seven).writingSystem, 27);
    EXPECT_EQ(s3GetCharsetInfo(40).charsetName, s3String("ANSI_CHARSET"));
    EXPECT_EQ(s3GetCharsetInfo(-1).charset, 0);
    // Comparing addresses shows that both calls return the same table row and not a copy,
    // whichever language is current.
    EXPECT_EQ(&s3CurrentCharsetInfo(), &s3GetCharsetInfo(s3CurrentLanguageIndex()));
}
