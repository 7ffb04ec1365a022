// Parsing generated layouts of server-screen size: 300 fields in one grid, and a
// notebook of 10 pages with 100 fields each; plus one walk over the parsed tree
// that makes every layout record, the work a generator adds per element.
#include "layout/maskparser.h"
#include "layout/s3griddata.h"
#include "layout/s3layouttext.h"
#include "layout/s3layouttextwriter.h"

#include <benchmark/benchmark.h>

namespace {

// Builds layout texts in memory, parses them with maskParser and walks the resulting element tree.
// writeField gives one label and one edit field, fieldsLayout and notebookLayout wrap many of them
// in a dialog, and parse and walk are the timed parts. The texts are complete before a loop
// starts, so generating them is never timed. Every block opened in a text needs its own end.
void writeField(s3LayoutText& text, int i)
{
    text.add(QStringLiteral("STATIC")).addQuoted(QStringLiteral("TEXT"), QStringLiteral("Feld %1:").arg(i)).endStatement();
    // Field 4, for example, gets ID 1004, the name feld4, type K10 (every third field is GD
    // instead) and DIM 14; being odd or even decides the flag that ends its statement.
    text.add(QStringLiteral("EDIT"))
        .addKeywordNumber(QStringLiteral("ID"), 1000 + i)
        .addQuoted(QStringLiteral("NAME"), QStringLiteral("feld%1").arg(i))
        .addQuoted(QStringLiteral("TYPE"), i % 3 ? QStringLiteral("K10") : QStringLiteral("GD"))
        .addKeywordNumbers(QStringLiteral("DIM"), 10 + i % 20, 1)
        .addKeywordNumber(QStringLiteral("MAXCHAR"), 40)
        .add(QStringLiteral(" FILL_HORIZONTAL VINDENT 3"))
        .addQuoted(QStringLiteral("SCOPE"), QStringLiteral("-QtGUI"))
        .endStatement(i % 2 == 1);
}

QString fieldsLayout(int fields)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("mask"), QStringLiteral("Maske 300"), QStringLiteral("GRID_LAYOUT 1"));
    s3LayoutTextWriter::writeCentralPane(text);
    text.beginPane(0, QStringLiteral("paneContainerAll"), 4, QStringLiteral("FILL_BOTH"));
    for (int i = 0; i < fields; ++i)
        writeField(text, i);
    // One end for each block still open: the dialog, the central pane and paneContainerAll.
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(text);
    return text;
}

QString notebookLayout(int pages, int fieldsPerPage)
{
    s3LayoutText text;
    text.beginDialog(QStringLiteral("mask"), QStringLiteral("Notebook"), QStringLiteral("GRID_LAYOUT 1"));
    s3LayoutTextWriter::writeCentralPane(text);
    text.add(QStringLiteral("NOTEBOOK")).addQuoted(QStringLiteral("NAME"), QStringLiteral("nb")).add(QStringLiteral(" FILL_BOTH")).endStatement();
    for (int p = 0; p < pages; ++p) {
        text.add(QStringLiteral("PAGE"))
            .addQuoted(QStringLiteral("NAME"), QStringLiteral("page%1").arg(p))
            .addQuoted(QStringLiteral("TEXT"), QStringLiteral("Seite %1").arg(p))
            .addKeywordNumber(QStringLiteral("GRID_LAYOUT"), 4)
            .endStatement();
        // Numbered on across the pages, so IDs and names stay unique in the notebook: field 5 of
        // page 2 at 100 fields a page is number 205, with ID 1205.
        for (int i = 0; i < fieldsPerPage; ++i)
            writeField(text, p * fieldsPerPage + i);
        s3LayoutTextWriter::writeEnd(text);
    }
    // The pages have closed themselves; these ends are for the notebook, the central pane and the
    // dialog.
    for (int i = 0; i < 3; ++i)
        s3LayoutTextWriter::writeEnd(text);
    return text;
}

// Times parser and tree afresh in each iteration, including the tree's destruction and the count
// of its elements. A text that does not parse ends the benchmark with the parser's message.
void parse(benchmark::State& state, const QString& text)
{
    int elements = 0;
    for (auto _ : state) {
        maskParser parser(text, false);
        s3LayoutElement document;
        if (!parser.readLayout(document)) {
            state.SkipWithError(qPrintable(parser.errorText()));
            return;
        }
        elements = document.countElements();
        benchmark::DoNotOptimize(document);
    }
    // The size in UTF-8 bytes, not in QString's 16-bit units, so the rate compares with a layout
    // file on disk.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
    state.counters["elements"] = elements;
}

// Visits the tree depth first. The result counts the records with a positive width hint, which
// gives each record made a use the compiler cannot drop.
int walk(const s3LayoutElement& e, const s3LayoutMetrics& m)
{
    int n = 0;
    // An element with a negative row has no place in a grid and gets no record, but its children
    // are still visited.
    if (e.row >= 0)
        n += s3GridData::fromElement(e, m)->widthHint > 0 ? 1 : 0;
    for (const s3LayoutElement& child : e.children)
        n += walk(child, m);
    return n;
}

} // namespace

static void BM_ParseLayout300Fields(benchmark::State& state)
{
    parse(state, fieldsLayout(300));
}
BENCHMARK(BM_ParseLayout300Fields)->Unit(benchmark::kMicrosecond);

static void BM_ParseNotebook10x100Fields(benchmark::State& state)
{
    parse(state, notebookLayout(10, 100));
}
BENCHMARK(BM_ParseNotebook10x100Fields)->Unit(benchmark::kMicrosecond);

static void BM_WalkNotebookTreeMakingLayoutRecords(benchmark::State& state)
{
    // Parsed once ahead of the loop: only the walk is timed.
    maskParser parser(notebookLayout(10, 100), false);
    s3LayoutElement document;
    parser.readLayout(document);
    const s3LayoutMetrics metrics;
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(document, metrics));
    state.counters["elements"] = document.countElements();
}
BENCHMARK(BM_WalkNotebookTreeMakingLayoutRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
