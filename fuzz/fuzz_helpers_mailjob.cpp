// A mail job file as a server or a person may have written it: read through
// every accessor, with the body file and the attachments beside it, and its
// mail composed: every address goes in as one recipient in ASCII, or the mail
// is refused.
#include <helpers/mailjob.h>
#include <platform/mimemail.h>

#include <QFile>

#include "fuzztempdir.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTemporaryDir* dir = &fuzzTempDir();
    const QString name = dir->filePath(QStringLiteral("job.aml"));
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    MailJob job(name);
    s3String error;
    job.body(error);
    job.body(error, true);
    job.attachments();
    job.to();
    job.cc();
    job.bcc();
    job.replyTo();
    job.priority();
    job.subject();
    job.fromAddress();
    if (job.priority() < 1 || job.priority() > 5)
        std::abort();
    MimeMail mail;
    mail.from = job.fromAddress();
    mail.to = job.to();
    mail.cc = job.cc();
    mail.bcc = job.bcc();
    mail.replyTo = job.replyTo();
    mail.subject = job.subject();
    mail.body = job.body(error);
    mail.draft = true;
    QString refused;
    const QByteArray message = composeMimeMail(mail, QDateTime::fromSecsSinceEpoch(0, Qt::UTC), "seed", &refused);
    if (message.isEmpty() == refused.isEmpty())
        std::abort();
    const QByteArray headers = message.left(message.indexOf("\r\n\r\n"));
    for (char byte : headers)
        if (uchar(byte) >= 0x80)
            std::abort();
    ParameterFile whole(name, QString());
    whole.toInt(QStringLiteral("x"), 0);
    whole.toBool(QStringLiteral("x"), false);
    return 0;
}
