// The server's side of a block file transfer, as a scenario's "transfer" step
// plays it: the server announces the copy, then sends or asks for blocks until
// the announced size is reached. Numbers from the client (block size, file
// size) are bounded before the server reads, writes or allocates for them.

#include "erpsession.h"

#include "erpserver.h"
#include "erpservices.h"

#include <shared/s3services.h>

#include <QFile>

#include <climits>

namespace {
// Blocks the server reads from its file at a time: a larger block size from
// the client is served in blocks of this size.
constexpr int MaxBlockBytes = 8 * 1024 * 1024;
// A copy to the server larger than this is refused before anything is fetched.
constexpr qint64 MaxCopyToServerBytes = 256LL * 1024 * 1024;

// Unless the step says otherwise, the client is expected to accept the copy.
erpFieldValues checksWithOk(const erpFieldValues& checks)
{
    erpFieldValues wanted = checks;
    // A step that names "ok" itself keeps its value: with ok=false in its checks the refusal is
    // what the scenario wants, and adding ok=true here would contradict it.
    if (!erpHasField(wanted, QStringLiteral("ok")))
        wanted.append(qMakePair(QStringLiteral("ok"), QStringLiteral("true")));
    return wanted;
}
} // namespace

// One round trip over m_ep and m_channel: encode the request, record it as sent, send it, wait for
// the message of the same name and decode that into `answer`. Each failure fills *why and returns
// false. As a template defined in this source file it can be instantiated implicitly only here, as
// copyToClient and copyToServer do.
template <class Svc>
bool erpSession::call(const typename Svc::Request& request, typename Svc::Answer* answer, QString* why)
{
    const QString service = Svc::serviceName();
    s3ServiceCodec<Svc>::sendRequest(&m_ep, request);
    // Comes before the send, so a request that the endpoint rejects never reaches the client.
    if (!m_ep.noteSent(service)) {
        *why = m_ep.protocolErrorText();
        return false;
    }
    if (!pak_send(&m_channel, service, &m_ep.packet())) {
        *why = QStringLiteral("sending %1 failed").arg(service);
        return false;
    }
    if (!receiveAnswerTo(service, why))
        return false;
    if (!s3ServiceCodec<Svc>::recvAnswer(&m_ep, *answer)) {
        *why = QStringLiteral("%1 unreadable: %2").arg(service, m_ep.protocolErrorText());
        return false;
    }
    return true;
}

bool erpSession::receiveAnswerTo(const QString& service, QString* why)
{
    QString name;
    const int r = receive(&name);
    if (r != 1) {
        *why = QStringLiteral("expected the answer to %1, but %2")
                   .arg(service, r == 0 ? QStringLiteral("the client closed") : m_error);
        return false;
    }
    if (name != service) {
        *why = QStringLiteral("expected the answer to %1, got %2").arg(service, name);
        return false;
    }
    return true;
}

bool erpSession::receiveAnswer(const QString& service, const erpFieldValues& wanted, erpFieldValues* fields,
                               QString* why)
{
    if (!receiveAnswerTo(service, why))
        return false;
    if (!erpServiceOpsFor(service)->readClient(&m_ep, fields)) {
        *why = QStringLiteral("%1 unreadable: %2").arg(service, m_ep.protocolErrorText());
        return false;
    }
    *why = erpFieldMismatch(service, *fields, wanted);
    return why->isEmpty();
}

bool erpSession::runTransfer(const erpStep& step, QString* why)
{
    return erpIsCopyToClient(step.service) ? copyToClient(step, why) : copyToServer(step, why);
}

bool erpSession::copyToClient(const erpStep& step, QString* why)
{
    QFile file(step.path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the file to send \"%1\" cannot be read: %2").arg(step.path, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size > INT_MAX) {
        *why = QStringLiteral("the file to send \"%1\" is too large for the protocol").arg(step.path);
        return false;
    }
    erpFieldValues request = step.fields;
    request.append(qMakePair(QStringLiteral("fileSize"), QString::number(size)));
    if (!sendMessage(step.service, request, why))
        return false;
    erpFieldValues answer;
    if (!receiveAnswer(step.service, checksWithOk(step.checks), &answer, why))
        return false;
    // Only a step whose own checks name "ok" gets here with a refusal; for the others
    // receiveAnswer has already failed.
    if (erpFieldValue(answer, QStringLiteral("ok")) != QLatin1String("true"))
        return true; // refused: nothing to send
    if (erpFieldValue(answer, QStringLiteral("fileContainedInCache")) == QLatin1String("true")) {
        m_shared->log(m_number, QStringLiteral("%1 \"%2\": taken from the client's cache").arg(step.service, step.path));
        return true;
    }
    // Text that is no number becomes 0 and is rejected below when there are bytes to send. An
    // empty file passes with any block size, because the loop then never runs.
    const int blockSize = erpFieldValue(answer, QStringLiteral("blockSize")).toInt();
    if (size > 0 && blockSize < 1) {
        *why = QStringLiteral("the client's block size %1 moves no bytes").arg(blockSize);
        return false;
    }
    // A file of 20 MiB and a client block size of 64 MiB give blocks of 8, 8 and 4 MiB: three
    // pushFile calls.
    const int block = qMin(blockSize, MaxBlockBytes);
    qint64 sent = 0;
    int n = 0;
    // A negative maxBlocks means no limit. Stopping at a limit still counts as success: the copy
    // ends short and the log shows fewer bytes than the announced size.
    for (; sent < size && (step.maxBlocks < 0 || n < step.maxBlocks); ++n) {
        s3Request_pushFile push;
        // Taking at most size - sent keeps the total at the announced fileSize even when the file
        // has grown since; if it shrank, the empty read below ends the copy.
        push.block = file.read(qMin<qint64>(block, size - sent));
        if (push.block.isEmpty()) {
            *why = QStringLiteral("the file to send \"%1\" ended early: %2").arg(step.path, file.errorString());
            return false;
        }
        sent += push.block.size();
        s3Answer_pushFile pushed;
        if (!call<s3Service_pushFile>(push, &pushed, why))
            return false;
        if (!pushed.ok) {
            *why = QStringLiteral("pushFile at byte %1 failed: \"%2\"").arg(sent).arg(QString(pushed.errText));
            return false;
        }
    }
    m_shared->log(m_number, QStringLiteral("%1 \"%2\": %3 of %4 bytes in %5 blocks")
                                .arg(step.service, step.path)
                                .arg(sent)
                                .arg(size)
                                .arg(n));
    return true;
}

bool erpSession::copyToServer(const erpStep& step, QString* why, bool* accepted)
{
    // Becomes true only after the last announced byte is written. A refusal and a stop at
    // maxBlocks also return true, so a caller that replaces a file, as serveUserFile does, must
    // look at `accepted` as well.
    if (accepted != nullptr)
        *accepted = false;
    // The server's own file first: a failure here is the scenario's, not the client's.
    QFile file(step.path);
    // Truncates at once, so even a refused copy leaves an empty file at step.path; serveUserFile
    // therefore passes a ".part" name and renames it afterwards.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("the file to receive \"%1\" cannot be written: %2").arg(step.path, file.errorString());
        return false;
    }
    if (!sendMessage(step.service, step.fields, why))
        return false;
    erpFieldValues answer;
    if (!receiveAnswer(step.service, accepted != nullptr ? step.checks : checksWithOk(step.checks), &answer, why))
        return false;
    if (erpFieldValue(answer, QStringLiteral("ok")) != QLatin1String("true"))
        return true;
    const qint64 size = erpFieldValue(answer, QStringLiteral("fileSize")).toLongLong();
    // Both ends are allowed: 268435456 bytes pass, one more is refused before the first fetchFile.
    if (size < 0 || size > MaxCopyToServerBytes) {
        *why = QStringLiteral("the client announced %1 bytes; this server takes 0 to %2")
                   .arg(size)
                   .arg(MaxCopyToServerBytes);
        return false;
    }
    // A file of size 0 is still fetched once: the client closes it on that call.
    qint64 received = 0;
    int n = 0;
    do {
        if (step.maxBlocks >= 0 && n >= step.maxBlocks)
            return true;
        ++n;
        s3Answer_fetchFile fetched;
        if (!call<s3Service_fetchFile>(s3Request_fetchFile(), &fetched, why))
            return false;
        if (!fetched.ok) {
            *why = QStringLiteral("fetchFile at byte %1 failed: \"%2\"").arg(received).arg(QString(fetched.errText));
            return false;
        }
        // Without this an empty block would leave `received` unchanged and the loop could go on
        // asking forever. At size 0 the condition is false, so an empty block from the single
        // fetch passes.
        if (fetched.block.isEmpty() && received < size) {
            *why = QStringLiteral("fetchFile sent no bytes at byte %1 of %2").arg(received).arg(size);
            return false;
        }
        // Checked before the write, so the file never outgrows the announced size. With size 1000
        // and received 900, a block of 150 exceeds the 100 left and is reported as 50 bytes too
        // many.
        if (fetched.block.size() > size - received) {
            *why = QStringLiteral("fetchFile sent %1 bytes more than announced")
                       .arg(received + fetched.block.size() - size);
            return false;
        }
        // Flushing each block makes a write error that QFile's buffer would hold back show up
        // here, before the block counts as received.
        if (file.write(fetched.block) != fetched.block.size() || !file.flush()) {
            *why = QStringLiteral("the file to receive \"%1\" cannot be written: %2").arg(step.path, file.errorString());
            return false;
        }
        received += fetched.block.size();
    } while (received < size);
    if (accepted != nullptr)
        *accepted = true;
    m_shared->log(m_number, QStringLiteral("%1 \"%2\": %3 of %4 bytes in %5 blocks")
                                .arg(step.service, step.path)
                                .arg(received)
                                .arg(size)
                                .arg(n));
    return true;
}
