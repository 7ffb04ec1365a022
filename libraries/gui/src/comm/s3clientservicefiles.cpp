// The one text file a server program reads or writes line by line on the
// client, and the clipboard. Files are UTF-16LE with CR LF line ends, as the
// server's programs expect them. A name from the server only reaches files in
// the temporary folder; an empty name lets the user choose any file.
#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/s3servicefunctions.h"
#include "widget/filedialog/s3filedialog.h"

#include <core/s3messagedictionary.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QWidget>

namespace {

void traceError(const char* operation, const s3String& error)
{
    s3TestausProxy::instance()->write(s3String(QString::fromLatin1(operation)) + s3Literal("err=%1").arg(error));
}

// Without a model or a frame the result is null, and the file dialog opens without a parent.
QWidget* parentWidget(s3EventModel* model)
{
    s3DocWindow* frame = model != nullptr ? model->aktFrame() : nullptr;
    return frame != nullptr ? frame->qWidget() : nullptr;
}

// Text mode of the server's programs: every line feed is written as CR LF.
QString withCrLf(const QString& text)
{
    QString out;
    // Room for one line feed in every 16 characters: 1600 characters reserve 1700. More line feeds
    // only cost a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (const QChar c : text) {
        // Every line feed gets a carriage return, even one that already has it, so callers pass
        // text with bare line feeds: "a\nb" grows from 3 to 4 characters.
        if (c == QLatin1Char('\n'))
            out += QLatin1Char('\r');
        out += c;
    }
    return out;
}

} // namespace

void s3ClientServiceHost::SERVER_DO_fileOpen(s3ServiceEndpoint* con, s3EventModel* model,
                                             const s3Request_fileOpen& request, s3Answer_fileOpen& answer)
{
    answer.ok = false;
    const int mode = request.mode;
    // Mode 0 reads, 1 writes a new file and 2 appends. Anything else is refused before a file
    // dialog can appear.
    if (mode < 0 || mode > 2)
        return;
    s3String name;
    if (request.dateiName.isEmpty()) {
        name = mode == 0 ? s3FileDialog::getOpenFileName(parentWidget(model), s3String(), s3String(), s3String(),
                                                         s3String(), {})
                         : s3FileDialog::getSaveFileName(parentWidget(model), s3GetMessageText(3647), mode == 1,
                                                         s3String(), s3String(), s3String(), {});
        // A cancelled dialog ends the request before the connection's current file is touched, so
        // a file opened earlier stays open. A refused name below does the same.
        if (name.isEmpty())
            return;
    } else {
        name = s3ConfinedTempFilePath(request.dateiName);
        if (name.isEmpty()) {
            traceError("SERVER_DO_fileOpen", s3Literal("'%1' is outside the temporary folder").arg(request.dateiName));
            return;
        }
    }
    auto* c = static_cast<connection*>(con);
    // A connection has one server file, so opening the next ends the previous one. It must be
    // closed before setFileName(), since a QFile's name must not change while it is open.
    c->closeServerFile();
    s3File& file = c->serverFile();
    file.setFileName(name);
    // The writing modes leave out the Text flag because withCrLf() already adds the carriage
    // returns; on Windows the flag would add a second one.
    const QIODevice::OpenMode flags = mode == 0   ? QIODevice::ReadOnly | QIODevice::Text
                                      : mode == 1 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                  : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(flags)) {
        traceError("SERVER_DO_fileOpen", file.errorText(QFileDevice::OpenError));
        return;
    }
    answer.ok = true;
    QTextStream& stream = c->serverStream();
    stream.setDevice(&file);
    stream.setCodec(QTextCodec::codecForName("UTF-16LE"));
    // Only a new file starts with a byte order mark; when appending, it would land in the middle
    // of the existing text.
    stream.setGenerateByteOrderMark(mode == 1);
}

void s3ClientServiceHost::SERVER_DO_fileClose(s3ServiceEndpoint* con, s3EventModel*, const s3Request_fileClose&,
                                              s3Answer_fileClose&)
{
    auto* c = static_cast<connection*>(con);
    // Closing without an open file does nothing, so a repeated close does no harm.
    if (!c->serverFile().isOpen())
        return;
    c->closeServerFile();
    c->serverFile().setFileName(QString());
}

void s3ClientServiceHost::SERVER_DO_fileWriteLine(s3ServiceEndpoint* con, s3EventModel*,
                                                  const s3Request_fileWriteLine& request,
                                                  s3Answer_fileWriteLine& answer)
{
    answer.ok = false;
    auto* c = static_cast<connection*>(con);
    s3File& file = c->serverFile();
    if (file.isOpen() && file.isWritable()) {
        QTextStream& stream = c->serverStream();
        // No line end is added: the server's line has to bring its own line feed.
        stream << withCrLf(request.line);
        // Flushed line by line, so that a write error shows up in the answer to this line and not
        // in that to a later one.
        stream.flush();
        answer.ok = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    }
    // Also reached when no file is open or it was opened for reading.
    if (!answer.ok)
        traceError("SERVER_DO_fileWriteLine", file.errorText(QFileDevice::WriteError));
}

void s3ClientServiceHost::SERVER_DO_fileReadLine(s3ServiceEndpoint* con, s3EventModel*, const s3Request_fileReadLine&,
                                                 s3Answer_fileReadLine& answer)
{
    answer.ok = false;
    answer.line.clear();
    auto* c = static_cast<connection*>(con);
    s3File& file = c->serverFile();
    if (!file.isOpen() || !file.isReadable())
        return;
    QTextStream& stream = c->serverStream();
    // The end of the file is not an error and leaves no trace line. An empty line in the file
    // differs from it by ok being true.
    if (stream.atEnd())
        return;
    answer.line = stream.readLine();
    if (stream.status() == QTextStream::Ok)
        answer.ok = true;
    else if (stream.status() != QTextStream::ReadPastEnd)
        traceError("SERVER_DO_fileReadLine", file.errorText(QFileDevice::ReadError));
}

void s3ClientServiceHost::SERVER_DO_pcGetClip(s3ServiceEndpoint*, s3EventModel*, const s3Request_pcGetClip& request,
                                              s3Answer_pcGetClip& answer)
{
    answer.ok = false;
    // The path is checked before the clipboard is read; a name outside the temporary folder ends
    // the request with no file touched.
    const s3String path = s3ConfinedTempFilePath(request.tempFileName);
    if (path.isEmpty())
        return;
    QString text = s3GetClipboardText(true);
    const QString marker = QStringLiteral(".. VYX-TEXT ..");
    QFile file(path);
    // Only text that starts with the marker is accepted. The marker and one line feed after it are
    // dropped, so the marker followed by "\na\nb" is written as "a", CR LF, "b" after the byte
    // order mark.
    if (text.startsWith(marker)) {
        text.remove(0, marker.size());
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream stream(&file);
            stream.setCodec(QTextCodec::codecForName("UTF-16LE"));
            stream.setGenerateByteOrderMark(true);
            stream << withCrLf(text);
            stream.flush();
            answer.ok = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
            file.close();
        }
    }
    // Without marked text, or after a failed write, the file is removed, even one that was there
    // before, so the server finds neither old nor partial content.
    if (!answer.ok)
        file.remove();
}

void s3ClientServiceHost::SERVER_DO_pcWriteClip(s3ServiceEndpoint*, s3EventModel*, const s3Request_pcWriteClip& request,
                                                s3Answer_pcWriteClip& answer)
{
    // The text is passed on as it came, without a marker.
    answer.ok = s3SetClipboardText(request.txt);
}
