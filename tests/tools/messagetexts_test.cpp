// Every message number the sources hand to the dictionary has its German and
// English text in data/messages/messages.tsv, so that no clerk ever reads
// "*** n ***". The sources are read as text: a number written in the call
// itself (also both sides of a choice, or the base of a computed number), a
// variable of the call set from a number in the same file, and a parameter of
// the same file's function called there with a number.
#include "buildpaths.h"
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

struct Use
{
    int number;
    QString where;
};

const QRegularExpression kNumber(QStringLiteral("(?<![\\w.])(\\d+)(?![\\w.])"));

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The source without its comment lines and trailing comments, so that prose
// naming a message is not read as a call.
QString withoutComments(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.trimmed().startsWith(QLatin1String("//")) || line.trimmed().startsWith(QLatin1Char('*')))
            line.clear();
        else if (const int at = line.indexOf(QLatin1String(" // ")); at >= 0)
            line.truncate(at);
    }
    return lines.join(QLatin1Char('\n'));
}

// The arguments of the call whose "(" is at `open`, split at the commas of
// its own level.
QStringList argumentsAt(const QString& text, int open)
{
    QStringList args;
    QString current;
    int depth = 0;
    for (int i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (depth++ > 0)
                current += c;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                args << current.trimmed();
                return args;
            }
            current += c;
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    return args;
}

QList<int> numbersIn(const QString& expression)
{
    QList<int> numbers;
    // In "a == 1 ? 390 : 391" only the branches are message numbers.
    const int choice = expression.indexOf(QLatin1Char('?'));
    auto it = kNumber.globalMatch(choice < 0 ? expression : expression.mid(choice + 1));
    while (it.hasNext())
        numbers << it.next().captured(1).toInt();
    return numbers;
}

int lineOf(const QString& text, int at) { return text.left(at).count(QLatin1Char('\n')) + 1; }

// The numbers an identifier stands for in one file: set from a number, run
// through a list of numbers, or a parameter of a function or named lambda
// whose calls pass numbers (or names that stand for numbers in turn).
QList<int> numbersOfName(const QString& text, const QString& name, int depth = 0)
{
    QList<int> numbers;
    if (depth > 3)
        return numbers;
    const QString n = QRegularExpression::escape(name);
    // Only a number, or a choice between two, counts as set from numbers.
    auto assigned =
        QRegularExpression(QStringLiteral("\\b%1\\s*=(?!=)\\s*((?:[^?;]*\\?\\s*)?\\d+(?:\\s*:\\s*\\d+)?)\\s*;").arg(n))
            .globalMatch(text);
    while (assigned.hasNext()) {
        const QString value = assigned.next().captured(1);
        numbers << numbersIn(value.mid(value.indexOf(QLatin1Char('?')) + 1));
    }
    auto listed = QRegularExpression(QStringLiteral("for\\s*\\(\\s*(?:const\\s+)?int\\s+%1\\s*:\\s*\\{([^}]*)\\}").arg(n))
                      .globalMatch(text);
    while (listed.hasNext())
        numbers << numbersIn(listed.next().captured(1));
    // A parameter: every call of its function in this file, at its place.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_]\\w*$"));
    const QRegularExpression parameter(QStringLiteral("\\bint\\s+%1\\b").arg(n));
    auto functions =
        QRegularExpression(QStringLiteral("\\b(\\w+)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\(([^()]*\\bint\\s+%1\\b[^()]*)\\)").arg(n))
            .globalMatch(text);
    while (functions.hasNext()) {
        const auto f = functions.next();
        const QStringList params = f.captured(2).split(QLatin1Char(','));
        int index = -1;
        for (int i = 0; i < params.size(); ++i)
            if (parameter.match(params.at(i)).hasMatch())
                index = i;
        auto calls = QRegularExpression(QStringLiteral("\\b%1\\s*\\(").arg(QRegularExpression::escape(f.captured(1))))
                         .globalMatch(text);
        while (calls.hasNext()) {
            const auto call = calls.next();
            const QString arg = argumentsAt(text, call.capturedEnd() - 1).value(index);
            if (QRegularExpression(QStringLiteral("\\bint\\b")).match(arg).hasMatch())
                continue;
            if (word.match(arg).hasMatch() && arg != name)
                numbers << numbersOfName(text, arg, depth + 1);
            else
                numbers << numbersIn(arg);
        }
    }
    // 0 stands for "no message".
    numbers.removeAll(0);
    return numbers;
}

QList<Use> dictionaryUses(const QString& root)
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:s3GetMessageText|s3GetMessageTextInColumn|s3GetRawMessageText|s3GetMessageTextOr)\\s*\\("));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_]\\w*$"));
    QList<Use> uses;
    for (const char* folder : {"libraries", "app", "helpers", "tools"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = withoutComments(readText(path));
            auto calls = call.globalMatch(text);
            while (calls.hasNext()) {
                const auto m = calls.next();
                const QString first = argumentsAt(text, m.capturedEnd() - 1).value(0);
                const QList<int> numbers = name.match(first).hasMatch() ? numbersOfName(text, first) : numbersIn(first);
                const QString where = QStringLiteral("%1:%2").arg(path.mid(root.size() + 1)).arg(lineOf(text, m.capturedStart()));
                for (int number : numbers)
                    uses.append({number, where});
            }
        }
    }
    return uses;
}

// Number -> the texts of its language columns, from the dictionary's source.
QHash<int, QStringList> dictionaryTexts(const QString& path)
{
    QHash<int, QStringList> texts;
    const QStringList lines = readText(path).split(QLatin1Char('\n'));
    QStringList columns;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.value(0) == QLatin1String("number")) {
            columns = cells;
            continue;
        }
        QStringList languages;
        for (const char* letter : {"D", "E"})
            languages << cells.value(columns.indexOf(QLatin1String(letter)));
        texts.insert(cells.value(0).toInt(), languages);
    }
    return texts;
}

} // namespace

TEST(MessageTexts, EveryNumberTheSourcesAskForHasAGermanAndAnEnglishText)
{
    const QString root = buildpaths::sourceDir();
    const QHash<int, QStringList> texts = dictionaryTexts(root + QStringLiteral("/data/messages/messages.tsv"));
    ASSERT_GT(texts.size(), 100) << "the dictionary's source was not read";
    const QList<Use> uses = dictionaryUses(root);
    // The reader must see the forms the sources use: a plain number, a choice,
    // a variable, a list and a parameter.
    QSet<int> seen;
    for (const Use& use : uses)
        seen.insert(use.number);
    for (int known : {5171, 3991, 3644, 4780, 9190, 10473, 3650})
        EXPECT_TRUE(seen.contains(known)) << "message " << known << " not found in the sources";

    QStringList missing;
    for (const Use& use : uses) {
        const QStringList languages = texts.value(use.number);
        if (languages.size() < 2 || languages.at(0).isEmpty() || languages.at(1).isEmpty())
            missing << QStringLiteral("%1 (%2)").arg(use.number).arg(use.where);
    }
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "without a German or English text:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}
