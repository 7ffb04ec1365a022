/*
 * Maps a language index to its character set record: charset name and number, script name and Qt
 * writing system. Several languages share one record, so a table of 32 entries translates the
 * index into one of 11 records, and the current language is looked up the same way.
 */
#include <core/s3charsetinfo.h>
#include <core/s3language.h>

#include <QFontDatabase>

const s3CharsetInfo& s3GetCharsetInfo(int languageNumber)
{
    // Allocated once and never freed, so returned references stay valid until the process ends.
    // The table below refers to records by position, so new ones belong at the end.
    static const s3CharsetInfo* const records = new s3CharsetInfo[11]{
        {"ANSI_CHARSET", 0, "Latin", QFontDatabase::Latin},
        {"EASTEUROPE_CHARSET", 238, "Latin", QFontDatabase::Latin},
        {"RUSSIAN_CHARSET", 204, "Cyrillic", QFontDatabase::Cyrillic},
        {"GREEK_CHARSET", 161, "Greek", QFontDatabase::Greek},
        {"TURKISH_CHARSET", 162, "Latin", QFontDatabase::Latin},
        {"GB2312_CHARSET", 134, "SimplifiedChinese", QFontDatabase::SimplifiedChinese},
        {"CHINESEBIG5_CHARSET", 136, "TraditionalChinese", QFontDatabase::TraditionalChinese},
        {"THAI_CHARSET", 222, "Thai", QFontDatabase::Thai},
        {"VIETNAMESE_CHARSET", 163, "Vietnamese", QFontDatabase::Vietnamese},
        {"ARABIC_CHARSET", 178, "Arabic", QFontDatabase::Arabic},
        {"SHIFTJIS_CHARSET", 128, "Japanese", QFontDatabase::Japanese},
    };
    // Record of each language index, in the order of the language letters.
    static constexpr int kRecordOfLanguage[32] = {0, 0, 0, 0, 0, 1, 2, 1, 1, 4, 0, 0, 0, 0, 1, 0,
                                                  0, 2, 2, 2, 1, 1, 0, 5, 6, 3, 7, 9, 9, 8, 9, 10};
    // Index 6 gives record 2, the Cyrillic one; an index outside 0 to 31 gets the Latin record 0.
    int record = (languageNumber >= 0 && languageNumber < 32) ? kRecordOfLanguage[languageNumber] : 0;
    if (record < 0 || record > 10)
        record = 0;
    return records[record];
}

const s3CharsetInfo& s3CurrentCharsetInfo()
{
    return s3GetCharsetInfo(s3CurrentLanguageIndex());
}
