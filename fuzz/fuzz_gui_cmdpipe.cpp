// Feeds one message of a command pipe writer to the line splitter. Every line
// handed on must be one trimmed, non-empty line without line ends or control
// characters, and never the no-operation line. A message with a NUL before its
// last byte hands on nothing: it is refused whole, never cut.
#include "dde/s3pipemessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const s3PipeMessage message = s3SplitPipeMessage(bytes);
    if (bytes.left(bytes.size() - 1).contains('\0') &&
        (!message.lines.isEmpty() || message.noOperations != 0 || message.refused.isEmpty()))
        std::abort();
    for (const QString& line : message.lines) {
        if (line.isEmpty() || line != line.trimmed() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) || line == QLatin1String("CommandPipeNoOperation"))
            std::abort();
        for (const QChar c : line)
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
                std::abort();
    }
    return 0;
}
