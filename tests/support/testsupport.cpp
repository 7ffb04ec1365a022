#include "testsupport.h"

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toUtf8().constData() << '"';
}

void PrintTo(const s3String& text, std::ostream* os)
{
    PrintTo(static_cast<const QString&>(text), os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "hex[" << bytes.toHex(' ').constData() << ']';
}

QByteArray fromHex(const char* hex)
{
    QByteArray compact(hex);
    compact = compact.simplified().replace(' ', QByteArray());
    return QByteArray::fromHex(compact);
}
