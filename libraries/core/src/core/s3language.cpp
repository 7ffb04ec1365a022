/*
 * Keeps the current interface language and translates between its one-letter code, locale name,
 * display name and character set. The central value is an index into the letter list, which also
 * selects the charset record and the display name message. s3InitLanguage picks the first usable
 * candidate, and s3SetLanguage stores the index and then adjusts Qt's default locale and layout
 * direction. Letters 1 to 3 are individual languages whose name and locale can be set at run time.
 */
#include <core/s3language.h>

#include <core/s3charsetinfo.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Display names are numbered in letter order from here: "R" has index 6 and thus message 956.
constexpr int kDisplayNameBase = 950;
// Reported for individual languages, which are not looked up in the charset records.
constexpr int kDefaultCharset = 1;

struct LanguageState
{
    // Written only by s3SetLanguage after a successful search, so it is a valid position in the
    // letter list.
    int currentIndex = 0;
    QHash<QString, QString> individualNames{
        {QStringLiteral("1"), QStringLiteral("Individ.1")},
        {QStringLiteral("2"), QStringLiteral("Individ.2")},
        {QStringLiteral("3"), QStringLiteral("Individ.3")}};
    QHash<QString, QString> individualLocales;
    bool germanHasSubDirectory = false;
};

LanguageState& state()
{
    static LanguageState* s = new LanguageState;
    return *s;
}

const QHash<QString, QString>& languageCodes()
{
    static const QHash<QString, QString>* codes = new QHash<QString, QString>{
        {"D", "de"}, {"E", "en"}, {"F", "fr"}, {"S", "es"}, {"I", "it"}, {"P", "pl"}, {"R", "ru"}, {"U", "hu"}, {"C", "cs"}, {"T", "tr"}, {"A", "en-US"}, {"O", "ro"}, {"B", "id"}, {"N", "nl"}, {"M", "mk"}, {"X", "bg"}, {"Y", "sr"}, {"L", "sl"}, {"W", "sk"}, {"G", "pt"}, {"Q", "zh-CN"}, {"H", "zh-TW"}, {"Z", "el"}, {"K", "th"}, {"V", "ar"}, {"J", "fa"}, {"9", "vi"}, {"8", "ur"}, {"7", "ja"}};
    return *codes;
}

const QHash<QString, QString>& qtLocaleExceptions()
{
    // Lists the codes for which doubling the language code gives the wrong country: "cs" needs
    // cs_CZ, not cs_CS.
    static const QHash<QString, QString>* map = new QHash<QString, QString>{
        {"en", "en_GB"}, {"cs", "cs_CZ"}, {"sr", "sr_RS"}, {"sl", "sl_SI"}, {"el", "el_GR"}, {"ar", "ar_EG"}, {"fa", "fa_IR"}, {"ur", "ur_PK"}, {"vi", "vi_VN"}, {"ja", "ja_JP"}};
    return *map;
}

int indexOfLetter(const s3String& letter)
{
    return s3LanguageLetters().indexOf(letter.toUpper());
}

bool currentIsIndividual()
{
    const int i = state().currentIndex;
    // Positions of "1", "2" and "3" in the letter list; they must move along if letters are
    // inserted before them.
    return i >= 10 && i <= 12;
}

} // namespace

QStringList s3LanguageLetters()
{
    static const QStringList letters = [] {
        QStringList list;
        // The order is binding: the charset table, the display name messages and the index range
        // of the individual languages all count by it.
        for (const QChar c : QStringLiteral("DEFSIPRUCT123AOBNMXYLWGQHZKVJ987"))
            list << QString(c);
        return list;
    }();
    return letters;
}

int s3CurrentLanguageIndex()
{
    return state().currentIndex;
}

s3String s3CurrentLanguage()
{
    return s3LanguageLetters().at(state().currentIndex);
}

// Accepts a letter in either case. An empty or unknown letter returns false and changes nothing.
bool s3SetLanguage(const s3String& letter, const s3String& individualLocale)
{
    if (letter.isEmpty())
        return false;
    const int index = s3LanguageLetters().indexOf(letter.toUpper());
    if (index < 0)
        return false;
    // Must precede the steps below, which all read the current index to find locale and writing
    // direction.
    state().currentIndex = index;
    // Has no effect for ordinary letters or an empty locale, so an earlier individual locale
    // survives.
    s3SetIndividualLocaleName(letter, individualLocale);
    const QLocale locale(s3CurrentQtLocaleName());
    // A name Qt does not know yields the C locale; the previous default is then kept.
    if (locale != QLocale::c())
        QLocale::setDefault(locale);
    QGuiApplication::setLayoutDirection(s3IsRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    return true;
}

void s3InitLanguage(const s3String& optionLanguage, const s3String& storedLanguage,
                    const s3String& defaultLanguageName, const QLocale& systemLocale)
{
    // The default is given as a name and is translated to a letter here, whereas the option and
    // stored values are tried directly as letters.
    s3String fromDefault = s3LanguageFromLocaleName(defaultLanguageName);
    if (fromDefault.isEmpty())
        fromDefault = s3LanguageFromLocale(systemLocale);
    for (const s3String& candidate :
         {optionLanguage, storedLanguage, fromDefault, s3String("A"), s3String("D")}) {
        // An empty or unknown candidate is refused, and the next one gets its turn.
        if (s3SetLanguage(candidate, s3String()))
            return;
    }
}

// Collects the recognised languages in order of priority, each letter once, without changing the
// current language.
QStringList s3LanguageCandidates(const s3String& optionLanguage, const s3String& storedLanguage,
                                 const s3String& iniLanguage, const QLocale& systemLocale)
{
    QStringList letters;
    for (const s3String& letter :
         {s3LanguageFromLocaleName(optionLanguage), s3LanguageFromLocaleName(storedLanguage),
          s3LanguageFromLocaleName(iniLanguage), s3LanguageFromLocale(systemLocale)}) {
        if (!letter.isEmpty() && !letters.contains(letter))
            letters.append(letter);
    }
    return letters;
}

s3String s3LocaleNameOfLanguage(const s3String& letter)
{
    if (s3IsIndividualLanguage(letter)) {
        const QString locale = state().individualLocales.value(letter);
        // An individual language without a locale answers with its own digit, so the result is not
        // empty.
        return locale.isEmpty() ? letter : s3String(locale);
    }
    return languageCodes().value(letter.toUpper());
}

s3String s3CurrentLocaleName()
{
    return s3LocaleNameOfLanguage(s3CurrentLanguage());
}

s3String s3CurrentQtLocaleName()
{
    s3String name = s3CurrentLocaleName();
    // Searched before the hyphen is replaced, since the keys are spelled like the language codes.
    const auto it = qtLocaleExceptions().constFind(name);
    if (it != qtLocaleExceptions().constEnd())
        return *it;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    // "de" becomes "de_DE", while "zh-CN" has already turned into "zh_CN" and is too long for this
    // step.
    if (name.size() == 2)
        name += QLatin1Char('_') + name.toUpper();
    return name;
}

s3String s3LanguageName(const s3String& letter)
{
    if (letter.isEmpty())
        return s3String();
    if (s3IsIndividualLanguage(letter))
        return s3IndividualLanguageName(letter);
    const int index = indexOfLetter(letter);
    if (index < 0)
        return s3String();
    return s3GetMessageText(kDisplayNameBase + index);
}

s3String s3CurrentLanguageName()
{
    return s3LanguageName(s3CurrentLanguage());
}

// Returns the first of the given letters whose display name matches, ignoring case.
s3String s3LanguageFromDisplayName(const s3String& name, const QStringList& letters)
{
    const QStringList all = s3LanguageLetters();
    for (const QString& letter : letters) {
        if (s3IsIndividualLanguage(letter) && name.compare(s3IndividualLanguageName(letter), Qt::CaseInsensitive) == 0)
            return letter;
        const int index = all.indexOf(letter);
        if (index < 0)
            continue;
        // Tries the name in every message column, so a language is recognised however another
        // language spells it.
        for (int column = 0; column < all.size(); ++column) {
            if (name.compare(s3GetMessageTextInColumn(kDisplayNameBase + index, column), Qt::CaseInsensitive) == 0)
                return letter;
        }
    }
    return s3String();
}

// Accepts a letter, a locale name or a display name, in that order of preference for the whole
// list. Case is ignored, so "en-us" gives "A" and "en" gives "E".
s3String s3LanguageFromLocaleName(const s3String& name)
{
    if (name.isEmpty())
        return s3String();
    const QStringList letters = s3LanguageLetters();
    for (const QString& letter : letters) {
        if (name.compare(letter, Qt::CaseInsensitive) == 0 || name.compare(s3LocaleNameOfLanguage(letter), Qt::CaseInsensitive) == 0)
            return letter;
    }
    return s3LanguageFromDisplayName(name, letters);
}

s3String s3LanguageFromLocale(const QLocale& locale)
{
    // The POSIX locale "C" names no language (its name is not the letter of Czech).
    if (locale.language() == QLocale::C)
        return s3String();
    // Qt separates with an underscore, the language codes here with a hyphen.
    const s3String name = locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
    const s3String letter = s3LanguageFromLocaleName(name);
    if (!letter.isEmpty())
        return letter;
    // The full name goes first because "en-US" and "en" are different languages here; for "en_GB"
    // it is the bare "en" that leads to "E".
    return s3LanguageFromLocaleName(name.section(QLatin1Char('-'), 0, 0));
}

// Unknown words are skipped and repeats are kept: "de en de" gives D, E, D.
QStringList s3LanguagesFromList(const s3String& text)
{
    QStringList result;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    for (const QString& word : text.split(whiteSpace, Qt::SkipEmptyParts)) {
        const s3String letter = s3LanguageFromLocaleName(word);
        if (!letter.isEmpty())
            result << letter;
    }
    return result;
}

// German files lie directly in the base directory unless the flag says otherwise; "E" gives "E/".
// The slash is included, so the result can be put in front of a file name.
s3String s3LanguageDir(const s3String& letter)
{
    if (letter == "D" && !state().germanHasSubDirectory)
        return s3String();
    return letter + QLatin1Char('/');
}

s3String s3CurrentLanguageDir()
{
    return s3LanguageDir(s3CurrentLanguage());
}

bool s3GermanLanguageHasSubDirectory()
{
    return state().germanHasSubDirectory;
}

void s3SetGermanLanguageHasSubDirectory(bool value)
{
    state().germanHasSubDirectory = value;
}

bool s3IsRightToLeft()
{
    // Test flag 229 forces right-to-left for any language. Individual languages report the writing
    // system Any and so count as left-to-right.
    return glob::testFlags()->contains(229) || s3GetLanguageWritingSystem() == QFontDatabase::Arabic;
}

bool s3IsIndividualLanguage(const s3String& letter)
{
    return letter == "1" || letter == "2" || letter == "3";
}

bool s3CurrentLanguageIsIndividual()
{
    return currentIsIndividual();
}

s3String s3IndividualLanguageName(const s3String& letter)
{
    return state().individualNames.value(letter);
}

bool s3SetIndividualLanguageName(const s3String& letter, const s3String& name)
{
    // A refused call leaves the earlier name in place.
    if (name.isEmpty() || !s3IsIndividualLanguage(letter))
        return false;
    state().individualNames.insert(letter, name);
    return true;
}

bool s3SetIndividualLocaleName(const s3String& letter, const s3String& locale)
{
    if (locale.isEmpty() || !s3IsIndividualLanguage(letter))
        return false;
    state().individualLocales.insert(letter, locale);
    return true;
}

// The charset getters below follow the same pattern: individual languages get a neutral value,
// others the one from their record.
int s3GetLanguageWritingSystem()
{
    return currentIsIndividual() ? int(QFontDatabase::Any)
                                 : s3GetCharsetInfo(state().currentIndex).writingSystem;
}

s3String s3GetLanguageCharsetName()
{
    return currentIsIndividual() ? s3String() : s3GetCharsetInfo(state().currentIndex).charsetName;
}

s3String s3GetLanguageScriptName()
{
    return currentIsIndividual() ? s3String() : s3GetCharsetInfo(state().currentIndex).scriptName;
}

int s3GetLanguageCharset()
{
    return currentIsIndividual() ? kDefaultCharset
                                 : int(s3GetCharsetInfo(state().currentIndex).charset);
}

// Stands in for a message without text: number 950 gives "*** 950 ***".
s3String s3MissingMessageText(int number)
{
    return s3Literal("*** %1 ***").arg(QString::number(number));
}
