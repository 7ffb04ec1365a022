// Feeds bytes from a DDE partner to the frame reader, in two chunks split where
// the first byte says. Any input must give frames, a wait for more, or an
// error; a decoded frame must encode to bytes that decode to the same frame.
#include <platform/ddewire.h>

#include <cstdint>
#include <cstdlib>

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
            if (again.next(&copy) != ddewire::Reader::Status::Frame || copy.kind != frame.kind || copy.service != frame.service || copy.topic != frame.topic || copy.item != frame.item || copy.data != frame.data || copy.id != frame.id || copy.hasData != frame.hasData)
                std::abort();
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
