#pragma once

// Fields of every service message by name, as text: what a scenario checks in
// the client's messages and sets in the server's. Derived from the service
// description, so a new field is reachable without touching this code.

#include <shared/s3servicemessages.h>

#include <QPair>
#include <QString>
#include <QVector>

// Field name and value text, in wire order (checks) or in any order (settings).
using erpFieldValues = QVector<QPair<QString, QString>>;

struct erpField
{
    QString name;
    // Passwords, one-time passwords and tokens never show in a report.
    bool secret = false;
    QString (*text)(const void* message) = nullptr;
    // False with an error text when the field's type cannot be given as text or
    // the value does not fit it.
    bool (*set)(void* message, const QString& value, QString* error) = nullptr;
};

template <class Message>
const QVector<erpField>& erpFieldsOf();

// The message's fields as text, in wire order.
template <class Message>
erpFieldValues erpRender(const Message& message)
{
    erpFieldValues out;
    for (const erpField& f : erpFieldsOf<Message>())
        out.append(qMakePair(f.name, f.text(&message)));
    return out;
}

// Sets the named fields; an unknown name or a value that does not fit fails.
template <class Message>
bool erpApply(Message& message, const erpFieldValues& values, QString* error)
{
    for (const auto& v : values) {
        const erpField* field = nullptr;
        for (const erpField& f : erpFieldsOf<Message>())
            if (f.name == v.first)
                field = &f;
        if (!field) {
            *error = QStringLiteral("no field \"%1\"").arg(v.first);
            return false;
        }
        if (!field->set(&message, v.second, error))
            return false;
    }
    return true;
}

template <class Message>
bool erpFieldIsSecret(const QString& name)
{
    for (const erpField& f : erpFieldsOf<Message>())
        if (f.name == name)
            return f.secret;
    return false;
}

// Value texts: ints in decimal, bools "true"/"false", strings as they are, arrays
// of ints or strings joined by ",", byte arrays as "hex:" and two lowercase digits
// per byte (longer ones than ErpBytesShown only as a summary). Records and maps
// show a summary; records cannot be set, maps only as texts.
enum { ErpBytesShown = 256 };
QString erpFieldText(int v);
QString erpFieldText(bool v);
QString erpFieldText(const s3String& v);
QString erpFieldText(const QVector<int>& v);
QString erpFieldText(const QVector<s3String>& v);
QString erpFieldText(const QByteArray& v);
QString erpFieldText(const s3SoVariantHash& v);
template <class T>
QString erpFieldText(const T&)
{
    return QStringLiteral("{record}");
}
template <class T>
QString erpFieldText(const QVector<T>& v)
{
    return QStringLiteral("{%1 records}").arg(v.size());
}

bool erpFieldSet(int& v, const QString& text, QString* error);
bool erpFieldSet(bool& v, const QString& text, QString* error);
bool erpFieldSet(s3String& v, const QString& text, QString* error);
bool erpFieldSet(QVector<int>& v, const QString& text, QString* error);
bool erpFieldSet(QVector<s3String>& v, const QString& text, QString* error);
// "hex:" and hexadecimal digits, two per byte, blanks between them allowed.
bool erpFieldSet(QByteArray& v, const QString& text, QString* error);
// The rows and columns of a list dialog: records joined by ";", a record's
// fields by "|" in wire order ("Nr|true;Name|false"; "4711,Meier|true|false").
bool erpFieldSet(QVector<LBCI>& v, const QString& text, QString* error);
bool erpFieldSet(QVector<LBII>& v, const QString& text, QString* error);
// A screen's identity, its fields joined by "|" in wire order
// ("1|0|false|kunde.lay||false": number, priority, as dialog, file, copy, test).
bool erpFieldSet(SSI& v, const QString& text, QString* error);
// A menu: its title, then its entries, joined by ";", an entry's fields by
// "|" in wire order ("Zeile;Kopieren||COPY||false|false;Löschen||DEL||true|false":
// text, icon, command, info, disabled, checked). A menu so given is valid.
bool erpFieldSet(MI& v, const QString& text, QString* error);
// A map of values: "key=text" pairs joined by ";" ("passwordProgram=pwchange;x=1");
// "key=text|number|flag" sets the value's number and flag too
// ("commandOverviewLayoutFile=commandoverview.lay|0|true").
bool erpFieldSet(s3SoVariantHash& v, const QString& text, QString* error);
// Two texts of one value: byte texts compare without blanks and letter case.
bool erpFieldTextsEqual(const QString& got, const QString& want);
// The text of a named field; empty when the field is missing.
QString erpFieldValue(const erpFieldValues& fields, const QString& name);
bool erpHasField(const erpFieldValues& fields, const QString& name);
template <class T>
bool erpFieldSet(T&, const QString&, QString* error)
{
    *error = QStringLiteral("this field cannot be given as text");
    return false;
}
