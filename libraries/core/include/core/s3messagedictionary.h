#pragma once

#include <core/s3string.h>

#include <QHash>

#include <memory>

class s3File;

// The numbered user texts of every language, from a dictionary file mapped
// into memory. The pointer file (one line) names the dictionary file beside
// it. A number the dictionary lacks gives "*** n ***", so a missing text
// shows on the screen instead of failing.
//
// Loaded and unloaded in the main thread while no other thread looks up;
// lookups from any thread in between, without a lock.
class s3MessageDictionary
{
public:
    explicit s3MessageDictionary(const s3String& pointerFileName);
    ~s3MessageDictionary();

    // Opens the pointer file, the dictionary file it names, and loads it.
    // On failure the text begins with the absolute path of the file concerned.
    bool open(s3String* errorText);
    bool load(s3String* errorText);
    void reset();

    bool isLoaded() const { return m_file != nullptr; }
    // The text in a dictionary column (the language index); "*** n ***" for a
    // number outside the dictionary, a column it lacks, or a damaged entry.
    s3String text(int number, int column) const;
    // The 8-bit name of a message; "" when there is none.
    s3String name(int number) const;

private:
    Q_DISABLE_COPY(s3MessageDictionary)

    s3String m_pointerFileName;
    std::unique_ptr<s3File> m_file;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    bool m_extraColumn = false;
    int m_columnCount = 0;
    int m_messageCount = 0;
    // Positions in the mapping, as byte offsets from its start.
    qint64 m_offsetTable = 0;
    qint64 m_nameRecords = 0;
    qint64 m_textArea = 0;
    qint64 m_nameArea = 0;
};

// The process-wide dictionary behind "data/msg.dat" of the working directory.
bool s3LoadMessageDictionary(s3String* errorText);
void s3UnloadMessageDictionary();

// The crash reporter shows texts the failing process looked up in its own
// language; they take precedence over the dictionary.
void s3SetHandedOverMessageTexts(const QHash<int, s3String>& texts);

// The user-visible text of a message number in the current language;
// "*** n ***" when the dictionary has no such number.
s3String s3GetMessageText(int number);
s3String s3GetMessageTextInColumn(int number, int column);
// Without the product-name replacement.
s3String s3GetRawMessageText(int number, int column);
// As s3GetMessageText, but a missing number gives `germanText` while German
// is the current language, else `otherText`.
s3String s3GetMessageTextOr(int number, const s3Literal& germanText, const s3Literal& otherText);
s3String s3GetMessageName(int number);
