// Server text in the 8-bit character set, as the handshake and the program
// start daemon send it: any bytes must convert without reading past the
// buffer, and every text must survive the trip to the server and back.
#include <core/s3servercharset.h>
#include <core/s3textencoding.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    bool ok = false;
    s3String text = s3FromServerCharset(bytes, int(size), &ok);

    std::vector<char> terminated(bytes, bytes + size);
    terminated.push_back('\0');
    const s3String upToNul = s3FromServerCharset(terminated.data());
    for (size_t i = 0; i < size; ++i)
        (void)s3ServerCharsetByte(terminated.data() + i);
    (void)s3FindInvalidUtf8(bytes, int(size), false);
    (void)s3FindInvalidUtf8(terminated.data(), true);

    // U+0000 and byte-order marks are dropped on the way out; all else returns.
    text.remove(QChar(0));
    text.remove(QChar(0xFEFF));
    const QByteArray server = s3ToServerCharset(text);
    bool back = false;
    if (s3FromServerCharset(server.constData(), server.size(), &back) != text || !back)
        std::abort();
    (void)upToNul;
    return 0;
}
