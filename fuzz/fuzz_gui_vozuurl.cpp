// vozuurl addresses and browser links over arbitrary text: every handler
// answers one of its results without a crash, a refused address carries an
// error text, and the link result is a command only for a readable address.
#include "commands/s3browserurlhandler.h"
#include "commands/s3vozuurlparser.h"

#include "fuzzmessages.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The refusals format message texts.
    fuzzLoadMessageTexts();
    const s3String url = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    s3VozuUrlData parsed;
    s3String error;
    const bool ok = s3VozuUrlParser::parse(url, parsed, error);
    if (ok != error.isEmpty())
        std::abort();
    int type = 0;
    s3String parameter;
    s3VozuUrlParser parser;
    const int result = parser.getAction(url, s3String(), type, parameter, error);
    if (result < 0 || result > 4 || (result == 1 && (!ok || parameter != parsed.cmd)))
        std::abort();
    s3BrowserProtocolHandler protocol;
    if (protocol.getAction(url, s3String("p"), type, parameter, error) > 4)
        std::abort();
    return 0;
}
