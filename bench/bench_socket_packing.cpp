// Packing and unpacking a large screen update (10,000 rows of 20 fields, as the
// answer of a table update carries them), each beside a lean hand-written codec of
// the same byte format on the same rows, and a plain copy of the same bytes; and
// the selection's portions unpacked on one thread and read on another.
// Every benchmark first checks that the packer and the lean codec write identical
// bytes and read back the rows they came from.
#include "ratioreporter.h"

#include <shared/dsr.h>
#include <shared/rpapplux_s_i.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Builds 200,000 fields in all, each an ID_2 of its own. Field 0 has a tip text, and fields 0, 3,
// 6 up to 18 have text colour 0x00ff00 while the others have -1. So the packed data mixes empty
// and filled texts, and short and longer integers.
QVector<ID_2> screenUpdate()
{
    QVector<ID_2> rows;
    rows.reserve(10000 * 20);
    for (int row = 0; row < 10000; ++row)
        for (int field = 0; field < 20; ++field)
            rows.append(ID_2(s3String(QStringLiteral("Artikel %1-%2").arg(row).arg(field)),
                             field == 0 ? s3String("Artikelnummer") : s3String(), field % 3 ? -1 : 0x00ff00,
                             -1, field % 2 == 0, field == 1));
    return rows;
}

const QVector<ID_2>& rows()
{
    // Built on the first call and kept, so the packers, the checks and the comparisons share one
    // set of rows and no timed loop pays for building it.
    static const QVector<ID_2> r = screenUpdate();
    return r;
}

// Shrinks the buffer to its header before writing, so repeated calls replace the previous rows
// instead of adding to them. The header bytes are not filled here, and the comparisons with the
// lean codec leave them out.
void pack(s3PacketBuffer& buffer)
{
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_cursor b;
    vpk_init(&b, &buffer);
    vpk_put_ID_2_array(&b, rows(), true);
}

// ---- the lean codec: the same bytes, written and read the plain way ----

// Writes through a plain pointer; room is made once per row for its longest form.
struct LeanBytes
{
    std::unique_ptr<char[]> storage;
    size_t capacity = 0;
    size_t size = 0;

    // Returns the write position with space for n more bytes. It does not advance size: the caller
    // does so after writing. A later call may move the storage, which makes earlier pointers
    // invalid.
    char* room(size_t n)
    {
        if (size + n > capacity) {
            // Doubling keeps the number of copies low, and the maximum covers a request larger
            // than that. With capacity 100, size 90 and n 20 the new capacity is 200; from an
            // empty start it is n.
            const size_t bigger = std::max(capacity * 2, size + n);
            std::unique_ptr<char[]> grown(new char[bigger]);
            if (size > 0)
                std::memcpy(grown.get(), storage.get(), size);
            storage = std::move(grown);
            capacity = bigger;
        }
        return storage.get() + size;
    }
};

// Longest form of a text of n characters: its length and three UTF-8 bytes each.
size_t leanTextRoom(const QString& s)
{
    // The 12 covers a lead byte and up to 11 characters of length. Three bytes per UTF-16 unit is
    // enough, as a surrogate pair takes four bytes for two units. The six-character tag gets 12 +
    // 18 = 30.
    return 12 + 3 * size_t(s.size());
}

// Values from 0 to 100 take one byte. Others take a lead byte of 100 plus the number of
// characters, then the decimal text: -1 becomes 102, '-', '1', and 65280 becomes 105 followed by
// its five digits.
char* leanInteger(char* p, int v)
{
    if (v >= 0 && v <= 100) {
        *p++ = char(v);
        return p;
    }
    char text[12];
    int n = 12;
    // Negating as unsigned also works for INT_MIN, whose positive value does not fit an int. Its
    // text of 11 characters is the longest and fits the array.
    unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
    // The digits come out last first, so they fill the array from its end and n is left at the
    // first character.
    do {
        text[--n] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        text[--n] = '-';
    *p++ = char(100 + 12 - n);
    while (n < 12)
        *p++ = text[n++];
    return p;
}

char* leanBoolean(char* p, bool v)
{
    *p++ = v ? '1' : '0';
    return p;
}

// The length written ahead of the text counts UTF-8 bytes, not characters. An empty text is a
// single zero byte. The caller must have made room, as nothing is checked here.
char* leanText(char* p, const QString& s)
{
    const ushort* c = s.utf16();
    const int n = s.size();
    ushort any = 0;
    for (int i = 0; i < n; ++i)
        any |= c[i];
    if (any >= 0x80) {
        const QByteArray utf8 = s.toUtf8();
        p = leanInteger(p, utf8.size());
        std::memcpy(p, utf8.constData(), size_t(utf8.size()));
        return p + utf8.size();
    }
    // In ASCII each unit is one byte, so the character count is also the byte count.
    p = leanInteger(p, n);
    for (int i = 0; i < n; ++i)
        *p++ = char(c[i]);
    return p;
}

// The lean codec's row: the fields of ID_2 in wire order.
struct LeanRow
{
    QString value;
    QString tipText;
    int textColor = 0;
    int bkgndColor = 0;
    bool readOnly = false;
    bool mandatory = false;
};

void leanPack(LeanBytes& out)
{
    // Resets the size but keeps the storage, so repeated runs write into memory that is already
    // allocated.
    out.size = 0;
    const QString tag = QStringLiteral("IDA_2#");
    const QVector<ID_2>& r = rows();
    char* p = out.room(1 + leanTextRoom(tag) + 12);
    *p++ = char(VPK_TYPE_RECORD);
    p = leanText(p, tag);
    p = leanInteger(p, r.size());
    // The size must be stored before the next room() call, which copies only that many bytes when
    // it grows and returns the position behind them.
    out.size = size_t(p - out.storage.get());
    for (const ID_2& row : r) {
        // Two texts, two integers of at most 12 bytes and two booleans. The first row, with texts
        // of 11 and 13 characters, reserves 45 + 51 + 26 = 122 bytes, so the writers below need no
        // bounds checks.
        p = out.room(leanTextRoom(row.value()) + leanTextRoom(row.tipText()) + 2 * 12 + 2);
        p = leanText(p, row.value());
        p = leanText(p, row.tipText());
        p = leanInteger(p, row.textColor());
        p = leanInteger(p, row.bkgndColor());
        p = leanBoolean(p, row.readOnly());
        p = leanBoolean(p, row.mandatory());
        out.size = size_t(p - out.storage.get());
    }
}

// Walks over bytes it does not own, which must outlive it. Its read methods return false on short
// or invalid input and do not restore the position, so a caller gives up at the first failure.
class LeanReader
{
public:
    LeanReader(const char* data, size_t size)
        : m_p(reinterpret_cast<const uchar*>(data)), m_end(m_p + size)
    {
    }
    bool atEnd() const { return m_p == m_end; }

    bool byte(int* c)
    {
        if (m_p == m_end)
            return false;
        *c = *m_p++;
        return true;
    }
    // The reverse of leanInteger: a first byte up to 100 is the value, a larger one announces how
    // many characters follow.
    bool integer(int* v)
    {
        int first = 0;
        if (!byte(&first))
            return false;
        if (first <= 100) {
            *v = first;
            return true;
        }
        const int n = first - 100;
        // No int needs more than 11 characters. Checking the remaining bytes before moving on
        // keeps the reads below inside the data.
        if (n > 11 || m_end - m_p < n)
            return false;
        const uchar* t = m_p;
        m_p += n;
        int i = 0;
        const bool negative = t[0] == '-';
        i += negative || t[0] == '+';
        // Eleven digits fit in 64 bits, so the sum cannot overflow and the range check below can
        // reject values beyond an int.
        qint64 x = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i)
            x = x * 10 + (t[i] - '0');
        x = negative ? -x : x;
        if (x < INT_MIN || x > INT_MAX)
            return false;
        *v = int(x);
        return true;
    }
    bool boolean(bool* v)
    {
        int c = 0;
        if (!byte(&c) || (c != '0' && c != '1'))
            return false;
        *v = c == '1';
        return true;
    }
    // Into the string's own storage, as most texts are ASCII.
    bool text(QString* s)
    {
        int n = 0;
        // The length comes from the data, so it is checked against the remaining bytes before the
        // position moves or the string grows.
        if (!integer(&n) || n < 0 || m_end - m_p < n)
            return false;
        const uchar* t = m_p;
        m_p += n;
        uchar any = 0;
        for (int i = 0; i < n; ++i)
            any |= t[i];
        if (any & 0x80) {
            *s = QString::fromUtf8(reinterpret_cast<const char*>(t), n);
            return true;
        }
        s->resize(n);
        // data() detaches a shared string, so the units written here cannot change another copy.
        ushort* out = reinterpret_cast<ushort*>(s->data());
        for (int i = 0; i < n; ++i)
            out[i] = t[i];
        return true;
    }

private:
    const uchar* m_p;
    const uchar* m_end;
};

bool leanUnpack(const char* data, size_t size, QVector<LeanRow>* rows)
{
    LeanReader r(data, size);
    int tag = 0;
    QString name;
    int count = 0;
    // The smallest row is six bytes: two empty texts, two one-byte integers and two booleans. A
    // count needing more than the whole input is refused before the vector is sized for it.
    if (!r.byte(&tag) || tag != VPK_TYPE_RECORD || !r.text(&name) || name != QLatin1String("IDA_2#") ||
        !r.integer(&count) || count < 0 || size_t(count) * 6 > size)
        return false;
    // Rows left from an earlier run stay in place when the count is the same, so their strings can
    // be filled again.
    rows->resize(count);
    for (LeanRow& row : *rows)
        if (!(r.text(&row.value) && r.text(&row.tipText) && r.integer(&row.textColor) &&
              r.integer(&row.bkgndColor) && r.boolean(&row.readOnly) && r.boolean(&row.mandatory)))
            return false;
    // Bytes left over after the last row count as a failure too.
    return r.atEnd();
}

bool sameRows(const QVector<LeanRow>& lean)
{
    const QVector<ID_2>& r = rows();
    if (lean.size() != r.size())
        return false;
    for (int i = 0; i < r.size(); ++i) {
        const LeanRow& l = lean[i];
        // Builds an ID_2 from the lean fields so that its own comparison decides, covering the
        // same six values that were packed.
        if (ID_2(l.value, l.tipText, l.textColor, l.bkgndColor, l.readOnly, l.mandatory) != r[i])
            return false;
    }
    return true;
}

// Packs with both codecs and unpacks with both; an empty text when all agree.
const char* checkCodecs()
{
    // Runs once per process and keeps its result, so the benchmarks that ask share one check. The
    // results are string literals, so the pointer stays valid.
    static const char* failure = []() -> const char* {
        auto buffer = std::make_unique<s3PacketBuffer>();
        pack(*buffer);
        LeanBytes lean;
        leanPack(lean);
        // The sizes are compared first, so memcmp does not read past the shorter of the two.
        if (lean.size != size_t(buffer->size() - SIZE_PAKET_HEADER) ||
            std::memcmp(lean.storage.get(), buffer->constData() + SIZE_PAKET_HEADER, lean.size) != 0)
            return "the lean codec writes other bytes";
        QVector<LeanRow> leanRows;
        if (!leanUnpack(buffer->constData() + SIZE_PAKET_HEADER, lean.size, &leanRows) || !sameRows(leanRows))
            return "the lean codec reads other rows";
        vpk_cursor b;
        vpk_init(&b, buffer.get());
        QVector<ID_2> back;
        // The cursor must also stand at the end of the buffer, which shows that the whole packed
        // array was consumed.
        if (!vpk_get_ID_2_array(&b, &back, true) || back != rows() || b.cur_adr != buffer->size())
            return "the packer reads other rows";
        return "";
    }();
    return failure;
}

// Marks the run as failed when the codecs differ. The caller must then return before its timed
// loop.
bool codecsAgree(benchmark::State& state)
{
    const char* failure = checkCodecs();
    if (*failure)
        state.SkipWithError(failure);
    return !*failure;
}

void BM_PackScreenUpdate(benchmark::State& state)
{
    if (!codecsAgree(state))
        return;
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer); // warms the buffer up to its size
    for (auto _ : state) {
        pack(*buffer);
        // These two calls make the compiler treat the packed bytes as used, so it cannot drop the
        // writes being measured.
        benchmark::DoNotOptimize(buffer->data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

void BM_LeanPackScreenUpdate(benchmark::State& state)
{
    if (!codecsAgree(state))
        return;
    LeanBytes out;
    leanPack(out);
    for (auto _ : state) {
        leanPack(out);
        benchmark::DoNotOptimize(out.storage.get());
        benchmark::ClobberMemory();
    }
    // The lean output has no header, so its size is added to give both packers the same byte count
    // per run.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size + SIZE_PAKET_HEADER));
}

void BM_UnpackScreenUpdate(benchmark::State& state)
{
    if (!codecsAgree(state))
        return;
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer);
    // Kept across iterations, so later runs unpack into a vector that already holds rows.
    QVector<ID_2> out;
    for (auto _ : state) {
        // Unpacking moves the cursor, so each run starts with a new one.
        vpk_cursor b;
        vpk_init(&b, buffer.get());
        if (!vpk_get_ID_2_array(&b, &out, true))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

void BM_LeanUnpackScreenUpdate(benchmark::State& state)
{
    if (!codecsAgree(state))
        return;
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer);
    QVector<LeanRow> out;
    for (auto _ : state) {
        // Reads the packer's own output from behind the header, so both unpackers work on the same
        // bytes.
        if (!leanUnpack(buffer->constData() + SIZE_PAKET_HEADER, size_t(buffer->size() - SIZE_PAKET_HEADER), &out))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

// Gives a lower reference for the codecs: the cost of moving the same bytes, header included,
// without looking at them.
void BM_MemcpyScreenUpdate(benchmark::State& state)
{
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer);
    std::unique_ptr<char[]> copy(new char[size_t(buffer->size())]);
    for (auto _ : state) {
        std::memcpy(copy.get(), buffer->constData(), size_t(buffer->size()));
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

// ---- selection portions across threads ----

// One portion of a search for all: 256 rows of 8 customer cells and the row's object.
void packPortion(s3PacketBuffer& buffer)
{
    QVector<DSR> rows;
    for (int row = 0; row < 256; ++row) {
        QVector<ID> cells;
        // Runs from 10001 to 10256 and serves as the last cell, in the mail address and in the
        // row's object. Street and city contain non-ASCII letters, so the UTF-8 path is measured
        // too.
        const QString n = QString::number(10001 + row);
        for (const QString& text : {QStringLiteral("Kunde %1 Handel GmbH").arg(row), QStringLiteral("Hauptstra\u00dfe %1").arg(row % 120),
                                    QStringLiteral("80331"), QStringLiteral("M\u00fcnchen"), QStringLiteral("089 %1").arg(100000 + row),
                                    QStringLiteral("info@kunde-%1.example").arg(n), QStringLiteral("1.500,00"), n})
            cells.append(ID(s3String(text), s3String(), -1, -1, true));
        rows.append(DSR(DOD(s3String(n), s3String(QStringLiteral("(%1)").arg(n)), n.toLatin1()), cells));
    }
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_cursor b;
    vpk_init(&b, &buffer);
    vpk_put_DSR_array(&b, rows, true);
}

// Counts the processor time of the calling thread, without its waiting. It must be called on the
// thread being measured, and only the difference of two calls is used.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// 391 portions (100,000 rows) unpacked on one thread and read on another, as the
// client's socket and main threads do: with state.range(0) the reader gives each
// portion back (its shared storage dropped) and the unpacking thread reads a later
// one into it; without, the reader frees the rows. Counts the processor time of
// both threads (the manual time).
void BM_PortionsAcrossThreads(benchmark::State& state)
{
    const bool giveBack = state.range(0) != 0;
    s3PacketBuffer bytes;
    packPortion(bytes);
    constexpr int kPortions = 391;
    for (auto _ : state) {
        // Guards both full and spare. The sum and readerMs are written by the reader alone and
        // read here after the join.
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<QVector<DSR>> full;
        std::vector<QVector<DSR>> spare;
        double readerMs = 0;
        qint64 sum = 0;
        std::thread reader([&] {
            const double start = threadCpuMs();
            for (int p = 0; p < kPortions; ++p) {
                QVector<DSR> rows;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // The condition covers a portion queued before the wait began as well as a
                    // wake-up without one.
                    changed.wait(lock, [&] { return !full.empty(); });
                    // Takes the portion out under the lock, so reading it below does not hold up
                    // the unpacking thread.
                    rows = std::move(full.front());
                    full.pop_front();
                }
                for (const DSR& row : rows) {
                    // Taking the first character requires non-empty texts, which packPortion gives
                    // to all its cells.
                    for (const ID& cell : row.rowData())
                        sum += cell.value().size() + cell.value().at(0).unicode();
                    sum += row.objectData().reference().size();
                }
                if (giveBack) {
                    vpk_drop_shared(rows);
                    std::lock_guard<std::mutex> lock(mutex);
                    // At most two portions are kept. A further one is freed on the reader's thread
                    // at the end of this pass, as are all of them when giveBack is off.
                    if (spare.size() < 2)
                        spare.push_back(std::move(rows));
                }
            }
            readerMs = threadCpuMs() - start;
        });
        const double start = threadCpuMs();
        for (int p = 0; p < kPortions; ++p) {
            auto rows = std::make_shared<QVector<DSR>>();
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Without giveBack spare stays empty, so each portion is unpacked into a new
                // vector.
                if (!spare.empty()) {
                    *rows = std::move(spare.back());
                    spare.pop_back();
                }
            }
            vpk_cursor b;
            vpk_init(&b, &bytes);
            if (!vpk_get_DSR_array(&b, rows.get(), true))
                state.SkipWithError("unpack failed");
            std::lock_guard<std::mutex> lock(mutex);
            full.push_back(std::move(*rows));
            changed.notify_one();
        }
        const double unpackMs = threadCpuMs() - start;
        // Must come before readerMs and sum are read, and before the queue and mutex that the
        // reader uses go out of scope.
        reader.join();
        benchmark::DoNotOptimize(sum);
        // The benchmark library expects seconds: 30 ms of unpacking and 20 ms of reading are
        // reported as 0.05.
        state.SetIterationTime((unpackMs + readerMs) / 1e3);
        // Overwritten in each iteration, so the counters show the last one while the reported time
        // covers all.
        state.counters["unpack_ms"] = unpackMs;
        state.counters["read_ms"] = readerMs;
    }
}
} // namespace

// Argument 0 lets the reader free the rows, 1 gives them back. Manual time makes the report use
// the summed processor time set in the loop.
BENCHMARK(BM_PortionsAcrossThreads)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeanPackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeanUnpackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyScreenUpdate)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nnote: the packer over the lean codec of the same bytes, into buffers reused from the last run\n");
    // The names must match the registered benchmarks; the packer comes first, the lean codec it is
    // measured against second.
    reporter.printPlainRatio("pack 10,000 rows of 20 fields", "BM_PackScreenUpdate", "BM_LeanPackScreenUpdate");
    reporter.printPlainRatio("unpack 10,000 rows of 20 fields", "BM_UnpackScreenUpdate", "BM_LeanUnpackScreenUpdate");
    return 0;
}
