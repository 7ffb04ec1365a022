// Writes the message dictionary and its pointer file from the readable table
// of texts: msgdict <messages.tsv> <output folder> [--version 003|004]
// The output folder gets msg.dat and the dictionary file it names.
#include <core/s3language.h>
#include <core/s3messagedictionarywriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
const char* const kDictionaryName = "messages.dic";

int fail(const QString& text)
{
    std::fprintf(stderr, "msgdict: %s\n", qPrintable(text));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QByteArray version = "004";
    const int versionAt = args.indexOf(QStringLiteral("--version"));
    if (versionAt >= 0 && versionAt + 1 < args.size()) {
        version = args.at(versionAt + 1).toLatin1();
        args.erase(args.begin() + versionAt, args.begin() + versionAt + 2);
    }
    if (args.size() != 2 || (version != "003" && version != "004"))
        return fail(QStringLiteral("usage: msgdict <messages.tsv> <output folder> [--version 003|004]"));

    QFile table(args.at(0));
    if (!table.open(QIODevice::ReadOnly))
        return fail(args.at(0) + QStringLiteral(": ") + table.errorString());
    s3MessageDictionaryWriter writer;
    s3String error;
    if (!writer.readTable(table.readAll(), &error))
        return fail(args.at(0) + QStringLiteral(": ") + error);
    // Languages without a translation read English, and German where English is missing.
    const QStringList letters = s3LanguageLetters();
    writer.fillMissingLanguages(letters.indexOf(QStringLiteral("E")), letters.indexOf(QStringLiteral("D")));

    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral(".")))
        return fail(args.at(1) + QStringLiteral(": cannot create the folder"));
    const int columns = letters.size() + (version == "004" ? 1 : 0);
    if (!writer.writeFile(out.filePath(QString::fromLatin1(kDictionaryName)), version, columns, &error) || !s3MessageDictionaryWriter::writePointerFile(out.filePath(QStringLiteral("msg.dat")),
                                                                                                                                                        s3String(kDictionaryName), &error))
        return fail(error);
    // A build step that went well says nothing; the build names the step.
    return 0;
}
