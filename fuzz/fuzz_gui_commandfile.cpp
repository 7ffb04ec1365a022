// Feeds a file's bytes to the reading of a command file (topic COMMANDFILE),
// through a real file as the client reads it, then reads the line as the
// client reads every command. The line has no line end and is taken when the
// bytes fit the bound; the file and the bytes give the same line; the reading
// of a command is the same after the command topic takes off a pair of
// quotes, and again when read once more. A line read as a link is taken by
// the link reader only without control characters in its command.
#include "commands/s3vozuurlparser.h"
#include "dde/s3commandfile.h"

#include <core/s3commandtext.h>

#include "fuzzmessages.h"
#include "fuzztempdir.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2 * std::size_t(s3CommandFileLineLimit))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const s3CommandFileLine line = s3CommandFileFirstLine(bytes);
    if (line.line.contains(QLatin1Char('\n')) || line.line.contains(QLatin1Char('\r')))
        std::abort();
    if (line.ok != line.refusal.isEmpty() || (size <= std::size_t(s3CommandFileLineLimit) && !line.ok))
        std::abort();

    const QString path = fuzzTempDir().filePath(QStringLiteral("commands.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    const s3CommandFileLine read = s3ReadCommandFileLine(path);
    if (read.ok != line.ok || read.line != line.line)
        std::abort();

    const s3CommandReading reading = s3ReadCommand(line.line);
    const s3CommandReading unquoted = s3ReadCommand(line.line.unquoted());
    const s3CommandReading again = s3ReadCommand(reading.text);
    if (unquoted.kind != reading.kind || unquoted.text != reading.text || again.kind != reading.kind ||
        again.text != reading.text)
        std::abort();
    if ((reading.kind == s3CommandKind::LocalProgram) != reading.text.startsWith(QLatin1Char('%')))
        std::abort();
    if (s3IsClientOnlyCommand(line.line) != (reading.kind == s3CommandKind::ClientOnly))
        std::abort();
    if (reading.kind == s3CommandKind::Link) {
        // The refusals format message texts.
        fuzzLoadMessageTexts();
        s3VozuUrlData link;
        s3String error;
        if (s3VozuUrlParser::parseLink(reading.text, link, error) && s3HasControlCharacter(link.cmd))
            std::abort();
    }
    return 0;
}
