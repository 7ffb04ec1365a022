// Command page files over arbitrary bytes: a page either reads whole or is
// refused with an error text; a page that reads is written and must read back
// the same, so the file written is never one the reader takes differently.
#include "commands/s3commandpage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    s3CommandPage page;
    s3String error;
    if (!s3ParseCommandPageBytes(QByteArray(reinterpret_cast<const char*>(data), int(size)), page, error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    s3CommandPage again;
    if (!s3ParseCommandPageBytes(s3CommandPageBytes(page), again, error) || !(again == page))
        std::abort();
    return 0;
}
