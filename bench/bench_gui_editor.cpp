// The text editor's costs: a million lines appended through the batched
// append beside one appendPlainText of the same lines in one block, and a
// 50 MB text file read and written in the editors' format beside the raw copy
// of its bytes with QFile (goal: within 3x), with the file opened into the
// editor and saved from it for reference.
#include "frame/s3docwindow.h"
#include "widget/edit/s3editor.h"
#include "widget/edit/s3editorfile.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "guibenchmain.h"

#include <benchmark/benchmark.h>

namespace {

// Sets the s3 editor's bulk work against the same work done by plain Qt classes or a byte copy.
// The append benchmarks prepare their lines before the loop, and the file benchmarks share one
// source file, made on first use, and overwrite one target file. Widgets are built inside the
// measured time but deleted with the clock paused. Results are in wall time with fixed pass
// counts; both become part of the result names, which main must repeat exactly.
constexpr int kLines = 1000000;

QString lineText(int i)
{
    // The number is padded to seven digits, so 42 gives "0000042 Buchung auf Konto 4711 erfasst".
    // All lines are thus equally long and yet different.
    return QStringLiteral("%1 Buchung auf Konto 4711 erfasst").arg(i, 7, 10, QLatin1Char('0'));
}

void AppendBatched(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << lineText(i);
    for (auto _ : state) {
        auto* editor = new s3Editor(nullptr, true, false);
        // appendText can return before its line is in the document, so the events are run until
        // the block count reaches kLines. Without that wait only the handing over would be timed.
        for (const QString& line : lines)
            editor->appendText(line, true);
        // The batch goes in when its timer is due.
        while (editor->document()->blockCount() < kLines)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        benchmark::DoNotOptimize(editor->document()->characterCount());
        state.PauseTiming();
        delete editor;
        state.ResumeTiming();
    }
    // Three passes make 3,000,000 items, so the reported rate is in lines per second.
    state.SetItemsProcessed(state.iterations() * kLines);
}
// Wall time matters here because waiting for the batch timer uses no processor time and would be
// missing from a CPU figure.
BENCHMARK(AppendBatched)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void AppendPlainTextOneBlock(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << lineText(i);
    for (auto _ : state) {
        auto* edit = new QPlainTextEdit;
        edit->setReadOnly(true);
        // Joining is inside the measured time: making one block out of the lines is part of this
        // way of appending.
        edit->appendPlainText(lines.join(QLatin1Char('\n')));
        benchmark::DoNotOptimize(edit->document()->characterCount());
        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(AppendPlainTextOneBlock)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The 50 MB file in the editors' own format.
struct BigFile
{
    // Removes the folder with both files when the BigFile is destroyed, which for the shared one
    // is at program exit.
    QTemporaryDir dir;
    QString source;
    QString target;
    BigFile()
    {
        source = dir.filePath(QStringLiteral("big.txt"));
        target = dir.filePath(QStringLiteral("out.txt"));
        QString text;
        const QString line = QStringLiteral("Kunde 4711 bestellt Artikel 0815 in der Menge 3 zum Preis 12,50");
        // Reckons two bytes per character and two characters per line end. The line has 63
        // characters, so 52,428,800 / (2 * 65) gives 403,298 lines.
        const int lines = 50 * 1024 * 1024 / (2 * (line.size() + 2));
        // In memory a line end is one character, so 403,298 * 64 characters are reserved and the
        // loop appends without reallocating.
        text.reserve(lines * (line.size() + 1));
        for (int i = 0; i < lines; ++i)
            text += line + QLatin1Char('\n');
        // Closed by its destructor when the constructor ends, so the buffered bytes are on file
        // before a benchmark opens it.
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write(s3EncodeEditorText(text));
    }
};

BigFile& bigFile()
{
    // Built by the first call and kept for later ones. The benchmarks call this ahead of their
    // loops, so making the file is never timed.
    static BigFile file;
    return file;
}

void RawCopy50MB(benchmark::State& state)
{
    BigFile& big = bigFile();
    for (auto _ : state) {
        QFile in(big.source);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(big.target);
        // Opening with WriteOnly empties an existing file, so each pass writes the whole target
        // again.
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        out.close();
    }
}
BENCHMARK(RawCopy50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void ReadWrite50MB(benchmark::State& state)
{
    BigFile& big = bigFile();
    for (auto _ : state) {
        s3String error;
        // Both calls are static, so no editor or document is made: this is the file format's cost
        // without the text widget.
        const s3String text = s3Editor::readContentFromFile(big.source, error);
        s3Editor::writeContentToFile(big.target, text, error);
    }
}
BENCHMARK(ReadWrite50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void OpenSaveInEditor50MB(benchmark::State& state)
{
    BigFile& big = bigFile();
    for (auto _ : state) {
        auto* frame = new s3DocWindow(nullptr);
        auto* editor = new s3Editor(frame, false, false);
        s3String error;
        editor->readFile(big.source, false, error);
        editor->writeFile(big.target, error);
        state.PauseTiming();
        // The editor was made with this frame as its parent, so only the frame is deleted here.
        delete frame;
        state.ResumeTiming();
    }
}
BENCHMARK(OpenSaveInEditor50MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same file through a plain QPlainTextEdit, decoded and encoded by Qt
// alone: what the text widget itself costs of opening and saving.
void OpenSaveInPlainTextEdit50MB(benchmark::State& state)
{
    BigFile& big = bigFile();
    for (auto _ : state) {
        QFile in(big.source);
        in.open(QIODevice::ReadOnly);
        // The two-byte mark is skipped and the rest halved into UTF-16 units: 10 bytes would give
        // (10 - 2) / 2 = 4 units.
        const QByteArray bytes = in.readAll();
        auto* edit = new QPlainTextEdit;
        // The file is UTF-16LE after its two-byte mark.
        edit->setPlainText(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                              (bytes.size() - 2) / 2));
        const QString text = edit->toPlainText();
        QFile out(big.target);
        out.open(QIODevice::WriteOnly);
        // Two bytes for each UTF-16 unit, written straight from the string's memory without any
        // conversion.
        out.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        out.close();
        state.PauseTiming();
        delete edit;
        state.ResumeTiming();
    }
}
BENCHMARK(OpenSaveInPlainTextEdit50MB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        // The benchmark library appends the pass count and the clock to a name, so changing
        // Iterations or UseRealTime at a registration means changing these strings too.
        reporter.printPlainRatio("A million lines through the batched append over appendPlainText in one block", "AppendBatched/iterations:3/real_time",
                                 "AppendPlainTextOneBlock/iterations:3/real_time");
        reporter.printPlainRatio("A 50 MB file read and written in the editors' format over its raw copy (goal <= 3x)",
                                 "ReadWrite50MB/iterations:5/real_time", "RawCopy50MB/iterations:5/real_time");
        reporter.printPlainRatio("A 50 MB file opened into the editor and saved over its raw copy", "OpenSaveInEditor50MB/iterations:2/real_time",
                                 "RawCopy50MB/iterations:5/real_time");
        reporter.printPlainRatio("A 50 MB file opened into the editor and saved over the same through a plain QPlainTextEdit",
                                 "OpenSaveInEditor50MB/iterations:2/real_time",
                                 "OpenSaveInPlainTextEdit50MB/iterations:2/real_time");
    });
}
