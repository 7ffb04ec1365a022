/*
 * Decodes a request in two stages: bodySize() checks the fixed head and tells how many bytes
 * follow, then parse() takes the values from the body in their order. The take helpers share one
 * offset and check a length against the bytes left before they read.
 */
#include "erpdaemonrequest.h"

#include <core/s3servercharset.h>

#include <QtEndian>

namespace {
qint32 int32At(const QByteArray& bytes, int at)
{
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(bytes.constData() + at));
}

bool takeString(const QByteArray& body, int* at, QString* out)
{
    if (body.size() - *at < 4)
        return false;
    const qint32 n = int32At(body, *at);
    // n includes the NUL, so "abc" has n = 4 and takes 8 bytes with its length. Subtracting from
    // the size avoids the overflow that adding a huge n could cause.
    if (n < 1 || n > body.size() - *at - 4 || body[*at + 4 + n - 1] != '\0')
        return false;
    *out = s3FromServerCharset(body.constData() + *at + 4, n - 1);
    *at += 4 + n;
    return true;
}

bool takeList(const QByteArray& body, int* at, QStringList* out)
{
    if (body.size() - *at < 4)
        return false;
    const qint32 count = int32At(body, *at);
    if (count < 0 || count > erpDaemonRequest::MaxListEntries)
        return false;
    *at += 4;
    for (int i = 0; i < count; ++i) {
        QString s;
        if (!takeString(body, at, &s))
            return false;
        out->append(s);
    }
    return true;
}
} // namespace

int erpDaemonRequest::bodySize(const QByteArray& head)
{
    if (head.size() != HeadSize || int32At(head, 0) != Version)
        return -1;
    const qint32 total = int32At(head, 4);
    // The smallest body: an empty string and two empty lists.
    if (total < HeadSize + 13 || total > MaxSize)
        return -1;
    return total - HeadSize;
}

bool erpDaemonRequest::parse(const QByteArray& head, const QByteArray& body)
{
    *this = erpDaemonRequest();
    // A refused head gives -1, which no body size equals.
    if (bodySize(head) != body.size())
        return false;
    id = int32At(head, 8);
    int at = 0;
    return takeString(body, &at, &clientDir) && takeList(body, &at, &env) && takeList(body, &at, &args) && at == body.size();
}
