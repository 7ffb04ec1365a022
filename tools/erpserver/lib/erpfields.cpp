/*
 * Turns field values into text and text back into values, then compares and looks up such texts.
 * The erpFieldText overloads write a value out, and the erpFieldSet overloads parse one. List and
 * record setters split the text and hand each piece to the setter of its element type. A setter
 * changes its target only once the whole text has been accepted, so a false result leaves the old
 * value in place. The error string must start out empty, because the record parsers add their
 * general message only when no field has left a more exact one.
 */
#include "erpfields.h"

#include <QStringList>

QString erpFieldText(int v)
{
    return QString::number(v);
}

QString erpFieldText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString erpFieldText(const s3String& v)
{
    return v;
}

QString erpFieldText(const QVector<int>& v)
{
    QStringList parts;
    for (int i : v)
        parts << QString::number(i);
    return parts.join(QLatin1Char(','));
}

QString erpFieldText(const QVector<s3String>& v)
{
    QStringList parts;
    for (const s3String& s : v)
        parts << s;
    return parts.join(QLatin1Char(','));
}

// Up to and including ErpBytesShown bytes are written in full, so the bytes 01 AB give "hex:01ab".
// A longer value gives only its size, and that form has no "hex:" prefix, so the byte setter
// rejects it.
QString erpFieldText(const QByteArray& v)
{
    if (v.size() > ErpBytesShown)
        return QStringLiteral("{%1 bytes}").arg(v.size());
    return QStringLiteral("hex:") + QString::fromLatin1(v.toHex());
}

QString erpFieldText(const s3SoVariantHash& v)
{
    QStringList keys;
    for (auto it = v.constBegin(); it != v.constEnd(); ++it)
        keys << it.key();
    // Sorting makes the text independent of the container's iteration order. Only the keys are
    // shown, not their values.
    keys.sort();
    return QStringLiteral("{%1}").arg(keys.join(QLatin1Char(',')));
}

bool erpFieldSet(int& v, const QString& text, QString* error)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("\"%1\" is no int").arg(text);
        return false;
    }
    v = value;
    return true;
}

bool erpFieldSet(bool& v, const QString& text, QString* error)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        v = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        v = false;
        return true;
    }
    *error = QStringLiteral("\"%1\" is no bool (true or false)").arg(text);
    return false;
}

bool erpFieldSet(s3String& v, const QString& text, QString*)
{
    v = text;
    return true;
}

// Empty items are skipped, so "1,,2" gives 1 and 2, and an empty text gives an empty list. One
// item that is no int rejects the whole text.
bool erpFieldSet(QVector<int>& v, const QString& text, QString* error)
{
    QVector<int> out;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int i = 0;
        if (!erpFieldSet(i, item, error))
            return false;
        out.append(i);
    }
    v = out;
    return true;
}

bool erpFieldSet(QVector<s3String>& v, const QString& text, QString*)
{
    QVector<s3String> out;
    // Empty parts are dropped before trimming, so "a, b" gives "a" and "b", while an item of only
    // spaces stays as an empty string.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(item.trimmed());
    v = out;
    return true;
}

namespace {
const QLatin1String HexPrefix("hex:");

// Cuts off the prefix by length without checking for it, so callers must test for "hex:" first.
// "hex:0A ff" becomes "0aff".
QString compactHex(const QString& text)
{
    QString out;
    for (const QChar c : text.midRef(HexPrefix.size()))
        if (!c.isSpace())
            out += c.toLower();
    return out;
}
} // namespace

bool erpFieldSet(QByteArray& v, const QString& text, QString* error)
{
    if (!text.startsWith(HexPrefix)) {
        *error = QStringLiteral("\"%1\" is no byte value (hex:...)").arg(text);
        return false;
    }
    const QString digits = compactHex(text);
    // QByteArray::fromHex skips invalid characters silently, so they must be caught here. Testing
    // for a to f is enough because compactHex has already lowered the case.
    for (const QChar c : digits)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) {
            *error = QStringLiteral("\"%1\" holds a character that is no hexadecimal digit").arg(text);
            return false;
        }
    if (digits.size() % 2) {
        *error = QStringLiteral("\"%1\" has an odd number of hexadecimal digits").arg(text);
        return false;
    }
    v = QByteArray::fromHex(digits.toLatin1());
    return true;
}

namespace {
// Parses the next part into one field, using the ok, i, parts, record and error of the surrounding
// function. After the first failure ok stays false and the remaining fields do nothing.
#define ERP_RECORD_FIELD_SET(codec, type, name, Name, secrecy)             \
    if (ok) {                                                              \
        type value{};                                                      \
        ok = i < parts.size() && erpFieldSet(value, parts.at(i++), error); \
        if (ok)                                                            \
            record.set##Name(value);                                       \
    }
// Defines a setRecords overload for T: records are separated by ";" and fields by "|". Empty
// fields are kept, so they hold their position. The part count must match exactly: with three
// fields, "a|b" runs out of parts at the third, and "a|b|c|d" ends with i at 3 against 4 parts.
#define ERP_RECORD_ARRAY_SET(T, FIELDS)                                                \
    bool setRecords(QVector<T>& v, const QString& text, QString* error)                \
    {                                                                                  \
        QVector<T> out;                                                                \
        for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) { \
            const QStringList parts = item.split(QLatin1Char('|'));                    \
            T record;                                                                  \
            int i = 0;                                                                 \
            bool ok = true;                                                            \
            FIELDS(ERP_RECORD_FIELD_SET)                                               \
            if (!ok || i != parts.size()) {                                            \
                if (error->isEmpty())                                                  \
                    *error = QStringLiteral("\"%1\" is no " #T " record").arg(item);   \
                return false;                                                          \
            }                                                                          \
            out.append(record);                                                        \
        }                                                                              \
        v = out;                                                                       \
        return true;                                                                   \
    }
ERP_RECORD_ARRAY_SET(LBCI, S3_FIELDS_LBCI)
ERP_RECORD_ARRAY_SET(LBII, S3_FIELDS_LBII)

// One record: its fields joined by "|" in wire order.
template <class T>
bool setRecord(T& v, const QString& text, QString* error, bool (*setArray)(QVector<T>&, const QString&, QString*))
{
    QVector<T> one;
    // The ";" is refused up front because setRecords skips empty records and would accept "a|b;"
    // as a single one. An empty text yields no record and fails the size test.
    if (text.contains(QLatin1Char(';')) || !setArray(one, text, error) || one.size() != 1) {
        if (error->isEmpty())
            *error = QStringLiteral("\"%1\" is no single record").arg(text);
        return false;
    }
    v = one.first();
    return true;
}
ERP_RECORD_ARRAY_SET(SSI, S3_FIELDS_SSI)
ERP_RECORD_ARRAY_SET(MII, S3_FIELDS_MII)
} // namespace

bool erpFieldSet(MI& v, const QString& text, QString* error)
{
    // The title runs to the first ";" and the rest is a list of MII records. Without a ";" the
    // whole text is the title and the list stays empty.
    const int split = text.indexOf(QLatin1Char(';'));
    QVector<MII> items;
    if (split >= 0 && !setRecords(items, text.mid(split + 1), error))
        return false;
    // Starting from a fresh MI keeps nothing of the old value.
    v = MI();
    v.setValid(true);
    v.setTitle(s3String(split >= 0 ? text.left(split) : text));
    v.setMenuItemInfoArray(items);
    return true;
}

bool erpFieldSet(QVector<LBCI>& v, const QString& text, QString* error)
{
    return setRecords(v, text, error);
}

bool erpFieldSet(QVector<LBII>& v, const QString& text, QString* error)
{
    return setRecords(v, text, error);
}

bool erpFieldSet(SSI& v, const QString& text, QString* error)
{
    // The parameter type of setRecord picks the setRecords overload for QVector<SSI>.
    return setRecord<SSI>(v, text, error, setRecords);
}

bool erpFieldSet(s3SoVariantHash& v, const QString& text, QString* error)
{
    s3SoVariantHash out;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        // Refuses a missing "=" as well as an empty key. Only the first "=" separates, so "a=b=c"
        // has the key "a" and the text "b=c".
        if (eq <= 0) {
            *error = QStringLiteral("\"%1\" is no key=text pair").arg(item);
            return false;
        }
        V value;
        value.setText(s3String(item.mid(eq + 1)));
        // "key=text|number|flag" gives the value its number and flag as well.
        const QStringList parts = item.mid(eq + 1).split(QLatin1Char('|'));
        int number = 0;
        bool flag = false;
        QString ignored;
        // "n=five|5|true" gives the text "five", the number 5 and the flag true. If the part count
        // or either conversion does not fit, as in "n=x|y|true", the whole "x|y|true" remains the
        // text and no error is reported.
        if (parts.size() == 3 && erpFieldSet(number, parts.at(1), &ignored) && erpFieldSet(flag, parts.at(2), &ignored)) {
            value.setText(s3String(parts.at(0)));
            value.setNumber(number);
            value.setFlag(flag);
        }
        out.insert(s3String(item.left(eq).trimmed()), value);
    }
    v = out;
    return true;
}

// Byte values match regardless of digit case and spacing, so "hex:0A FF" equals "hex:0aff". Other
// texts must be identical.
bool erpFieldTextsEqual(const QString& got, const QString& want)
{
    if (got == want)
        return true;
    return got.startsWith(HexPrefix) && want.startsWith(HexPrefix) && compactHex(got) == compactHex(want);
}

// The first entry with the name wins. A missing field and an empty one both give an empty string;
// erpHasField tells them apart.
QString erpFieldValue(const erpFieldValues& fields, const QString& name)
{
    for (const auto& f : fields)
        if (f.first == name)
            return f.second;
    return QString();
}

bool erpHasField(const erpFieldValues& fields, const QString& name)
{
    for (const auto& f : fields)
        if (f.first == name)
            return true;
    return false;
}
