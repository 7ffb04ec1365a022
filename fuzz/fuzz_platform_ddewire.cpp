// Feeds bytes from a DDE partner to the frame reader, in two chunks split where
// the first byte says. Any input must give frames, a wait for more, or an
// error; a decoded frame must encode to bytes that decode to the same frame,
// and no name it holds has a NUL inside. The seeds carry control bytes in
// names and data, and NULs inside texts.
#include <platform/ddewire.h>

#include <cstdint>
#include <cstdlib>

namespace {

bool sameFrame(const ddewire::Frame& a, const ddewire::Frame& b)
{
    return a.kind == b.kind && a.service == b.service && a.topic == b.topic && a.item == b.item && a.codePage == b.codePage && a.flags == b.flags && a.id == b.id && a.type == b.type && a.format == b.format && a.result == b.result && a.hasData == b.hasData && a.data == b.data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const int split = std::min<int>(data[0], bytes.size());
    ddewire::Reader reader;
    reader.append(bytes.left(split));
    bool more = true;
    for (int round = 0; round < 2; ++round) {
        ddewire::Frame frame;
        ddewire::Reader::Status status;
        while ((status = reader.next(&frame)) == ddewire::Reader::Status::Frame) {
            ddewire::Reader again;
            again.append(ddewire::encode(frame));
            ddewire::Frame copy;
            if (again.next(&copy) != ddewire::Reader::Status::Frame || !sameFrame(copy, frame))
                std::abort();
            // A name read whole holds no NUL: a reader that stopped there would see another.
            for (const QString* name : {&frame.service, &frame.topic, &frame.item}) {
                if (name->contains(QChar(0)))
                    std::abort();
            }
        }
        if (status == ddewire::Reader::Status::Error)
            return 0;
        if (more) {
            reader.append(bytes.mid(split));
            more = false;
        }
    }
    return 0;
}
