// The editors' file reader over arbitrary bytes: the byte-order mark decides
// the decoding, CR LF comes back as LF (no CR LF is left), and whatever text
// came out is written and read back to the same text (one final line end more
// when it had none).
#include "widget/edit/s3editorfile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    bool notText = false;
    const s3String text = s3DecodeEditorText(bytes, &notText);
    if (text.contains(QLatin1String("\r\n")))
        std::abort();
    if (notText && s3DetectEditorFileEncoding(bytes) != s3EditorFileEncoding::EightBit)
        std::abort();
    const QByteArray written = s3EncodeEditorText(text);
    if (written.size() < 2 || uchar(written[0]) != 0xFF || uchar(written[1]) != 0xFE || written.size() % 2 != 0)
        std::abort();
    // The final line end the writer adds takes the CRs in front of it along.
    s3String expected = text;
    if (!expected.isEmpty() && !expected.endsWith(QLatin1Char('\n'))) {
        while (expected.endsWith(QLatin1Char('\r')))
            expected.chop(1);
        expected += QLatin1Char('\n');
    }
    if (s3DecodeEditorText(written) != expected)
        std::abort();
    return 0;
}
