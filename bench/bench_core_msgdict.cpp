// Cost of one dictionary lookup: the offset read and the copy of one text,
// with and without the product-name replacement of the public entry.
#include <core/s3messagedictionary.h>
#include <core/s3messagedictionarywriter.h>

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times lookups in a generated dictionary of 10,000 messages, each with a text under language 0
// and language 1. The first benchmark to run builds it in a temporary folder, before its timed
// loop, and the later ones share it. The texts are read both from the dictionary object and
// through the global text function.
constexpr int kMessages = 20000;

struct Fixture
{
    Fixture()
    {
        s3MessageDictionaryWriter writer;
        // Only odd numbers up to 19999 get texts; even ones are gaps.
        for (int n = 1; n <= kMessages; n += 2) {
            writer.setText(n, 0, QStringLiteral("Der Auftrag %1 kann nicht gespeichert werden").arg(n));
            writer.setText(n, 1, QStringLiteral("The order %1 cannot be saved").arg(n));
        }
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        writer.writeFile(dir.path() + "/data/d.bin", "004", 33, nullptr);
        s3MessageDictionaryWriter::writePointerFile(dir.path() + "/data/msg.dat", "d.bin", nullptr);
        dictionary = new s3MessageDictionary(dir.path() + "/data/msg.dat");
        if (!dictionary->open(nullptr))
            std::abort();
        const QString old = QDir::currentPath();
        // The loader is given no folder, so the temporary one must be the working directory while
        // it runs.
        QDir::setCurrent(dir.path());
        s3LoadMessageDictionary(nullptr);
        QDir::setCurrent(old);
    }
    QTemporaryDir dir;
    s3MessageDictionary* dictionary = nullptr;
};

// Kept to the program's end (its dictionary stays loaded); its folder goes then.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DictionaryText(benchmark::State& state)
{
    s3MessageDictionary& d = *fixture().dictionary;
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.text(n, 1));
        // The step keeps n odd, so each lookup meets a stored number: 1, 7921, 15841, then 3761
        // after the wrap. After 250 numbers the walk is back at 1.
        n = (n + 7919) % kMessages + 1;
    }
}
BENCHMARK(BM_DictionaryText);

void BM_DictionaryMissingNumber(benchmark::State& state)
{
    s3MessageDictionary& d = *fixture().dictionary;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.text(kMessages + 5, 1));
}
BENCHMARK(BM_DictionaryMissingNumber);

void BM_GetMessageText(benchmark::State& state)
{
    // Called for its side effect of loading the global dictionary.
    fixture();
    int n = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s3GetMessageText(n));
        n = (n + 7919) % kMessages + 1;
    }
}
BENCHMARK(BM_GetMessageText);

void BM_DictionaryName(benchmark::State& state)
{
    s3MessageDictionary& d = *fixture().dictionary;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.name(4711));
}
BENCHMARK(BM_DictionaryName);

} // namespace

BENCHMARK_MAIN();
