#pragma once

#include <core/s3string.h>

#include <QStringList>

class QLocale;

// The 32 languages of the system, each a one-letter code whose position in
// "DEFSIPRUCT123AOBNMXYLWGQHZKVJ987" is its language index and its column in
// the message dictionary. "1", "2" and "3" are individual languages whose
// names and locales are configured. The language state belongs to the main thread.

QStringList s3LanguageLetters();
int s3CurrentLanguageIndex();
s3String s3CurrentLanguage();

// Makes the letter (any case) the current language, sets Qt's default locale
// and the layout direction; false and no change for an unknown letter.
bool s3SetLanguage(const s3String& letter, const s3String& individualLocale);
// The start-up choice: the option, the stored language, the default name (or
// the system locale), then English (US), then German.
void s3InitLanguage(const s3String& optionLanguage, const s3String& storedLanguage,
                    const s3String& defaultLanguageName, const QLocale& systemLocale);

// The languages the login window offers first, in this order and each once:
// the option, the stored language, the ini language, the system locale's;
// values that name no language are skipped.
QStringList s3LanguageCandidates(const s3String& optionLanguage, const s3String& storedLanguage,
                                 const s3String& iniLanguage, const QLocale& systemLocale);

s3String s3LocaleNameOfLanguage(const s3String& letter);
s3String s3CurrentLocaleName();
s3String s3CurrentQtLocaleName();
// The display name: message 950 + index in the current language, or the
// configured name of an individual language.
s3String s3LanguageName(const s3String& letter);
s3String s3CurrentLanguageName();

// The letter for a letter, a language code, an individual name or a display
// name in any dictionary language (all without regard to case); "" for none.
s3String s3LanguageFromLocaleName(const s3String& name);
s3String s3LanguageFromDisplayName(const s3String& name, const QStringList& letters);
s3String s3LanguageFromLocale(const QLocale& locale);
QStringList s3LanguagesFromList(const s3String& text);

// "" for German while German layouts lie in the main folder, else "<letter>/".
s3String s3LanguageDir(const s3String& letter);
s3String s3CurrentLanguageDir();
bool s3GermanLanguageHasSubDirectory();
void s3SetGermanLanguageHasSubDirectory(bool value);

bool s3IsRightToLeft();
bool s3IsIndividualLanguage(const s3String& letter);
bool s3CurrentLanguageIsIndividual();
s3String s3IndividualLanguageName(const s3String& letter);
bool s3SetIndividualLanguageName(const s3String& letter, const s3String& name);
bool s3SetIndividualLocaleName(const s3String& letter, const s3String& locale);

// The current language's charset record; for an individual language
// QFontDatabase::Any, "", "" and DEFAULT_CHARSET (1).
int s3GetLanguageWritingSystem();
s3String s3GetLanguageCharsetName();
s3String s3GetLanguageScriptName();
int s3GetLanguageCharset();

// "*** n ***": what a message number shows when the dictionary lacks it.
s3String s3MissingMessageText(int number);
