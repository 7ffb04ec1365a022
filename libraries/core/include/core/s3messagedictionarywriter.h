#pragma once

#include <core/s3string.h>

#include <QByteArray>
#include <QMap>
#include <QVector>

// Builds a dictionary file for s3MessageDictionary from texts per message
// number and language index. The build writes the shipped dictionary from
// data/messages/messages.tsv with it, and tests write their own.
class s3MessageDictionaryWriter
{
public:
    void setText(int number, int languageIndex, const s3String& text);
    void setName(int number, const QByteArray& name);
    int highestNumber() const { return m_messages.isEmpty() ? 0 : m_messages.lastKey(); }
    int size() const { return m_messages.size(); }

    // Reads the table source: a header line "number<TAB>name<TAB><letter>...",
    // then one line per message; in texts "\n", "\t" and "\\" stand for a line
    // feed, a tab and a backslash. Lines starting with "#" are comments.
    bool readTable(const QByteArray& table, s3String* errorText);

    // Gives every language without a text of a message the text of language
    // `fromLanguage` (then of `lastResort`), so no column shows "*** n ***"
    // for a message the table has.
    void fillMissingLanguages(int fromLanguage, int lastResort);

    // The dictionary bytes. Version "003" puts language i in column i, "004"
    // in column i + 1; `languageCount` is the header's column count.
    QByteArray toBytes(const QByteArray& version = "004", int languageCount = 33) const;

    bool writeFile(const s3String& fileName, const QByteArray& version, int languageCount,
                   s3String* errorText) const;
    // A pointer file naming the dictionary file beside it.
    static bool writePointerFile(const s3String& pointerFileName, const s3String& dictionaryName,
                                 s3String* errorText);

private:
    struct Message
    {
        QByteArray name;
        QMap<int, QString> texts; // by language index
    };
    QMap<int, Message> m_messages;
};
