// An HTTP answer as a server may send it, after one byte that says in what
// pieces it arrives. The reader ends without a crash, keeps nothing past its
// bounds, and reads the answer alike whether it comes whole or in pieces.
#include "comm/s3httpanswer.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 maxHeaders = 2048;
constexpr qint64 maxContent = 4096;

s3HttpAnswerReader read(const QByteArray& answer, int piece)
{
    s3HttpAnswerReader reader(maxHeaders, maxContent);
    for (int at = 0; at < answer.size() && !reader.done(); at += piece)
        reader.feed(answer.constData() + at, qMin(piece, answer.size() - at));
    reader.end();
    return reader;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 64;
    const QByteArray answer(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const s3HttpAnswerReader inPieces = read(answer, piece);
    const s3HttpAnswerReader whole = read(answer, qMax(1, answer.size()));
    if (!inPieces.done() || inPieces.content().size() > maxContent)
        std::abort();
    if (inPieces.state() != whole.state() || inPieces.failure() != whole.failure() ||
        inPieces.status() != whole.status() || inPieces.content() != whole.content())
        std::abort();
    if (inPieces.state() == s3HttpAnswerReader::State::Complete &&
        (!inPieces.headRead() || inPieces.status() < 200 || inPieces.status() > 999 || inPieces.headerBytes() > maxHeaders))
        std::abort();
    if (inPieces.state() == s3HttpAnswerReader::State::Failed && !inPieces.content().isEmpty())
        std::abort();
    return 0;
}
