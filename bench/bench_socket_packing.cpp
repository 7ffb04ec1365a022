// Packing and unpacking a large screen update (10,000 rows of 20 fields, as the
// answer of a table update carries them) beside a plain copy of the same bytes.
#include <shared/rpapplux_s_i.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {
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
    static const QVector<ID_2> r = screenUpdate();
    return r;
}

void pack(s3PacketBuffer& buffer)
{
    buffer.resize(SIZE_PAKET_HEADER);
    vpk_cursor b;
    vpk_init(&b, &buffer);
    vpk_put_ID_2_array(&b, rows(), true);
}

void BM_PackScreenUpdate(benchmark::State& state)
{
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer); // builds the rows outside the timing
    for (auto _ : state) {
        pack(*buffer);
        benchmark::DoNotOptimize(buffer->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

void BM_UnpackScreenUpdate(benchmark::State& state)
{
    auto buffer = std::make_unique<s3PacketBuffer>();
    pack(*buffer);
    QVector<ID_2> out;
    for (auto _ : state) {
        vpk_cursor b;
        vpk_init(&b, buffer.get());
        if (!vpk_get_ID_2_array(&b, &out, true))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * buffer->size());
}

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
} // namespace

BENCHMARK(BM_PackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyScreenUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
