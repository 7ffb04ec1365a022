/*
 * Turns a scenario script into lists of steps per connection and rejects a faulty script before
 * any step is run. Each line is split into words, its first word selects the kind of step, and the
 * step is added to the connection named last. Field names and values to be sent are checked
 * against the service's own tables during this pass. A second pass then walks each connection and
 * verifies that client and server take turns. Errors carry the script's line number, and load puts
 * the file's path in front.
 */
#include "erpscenario.h"

#include "erpservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
// Splits a line into words; a word may hold double-quoted text with \" \\ \n
// \t and \0 (a NUL) escapes. "#" outside quotes starts a comment.
bool splitWords(const QString& line, QStringList* words, QString* error)
{
    QString word;
    // inWord is kept apart from the text so that "" still counts as a word, an empty one, instead
    // of vanishing like blanks.
    bool inWord = false, quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                const QChar n = line[++i];
                word += n == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                        : n == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                        : n == QLatin1Char('0') ? QChar(0)
                                                : n;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        // Ends the line even in the middle of a word: a#b leaves the word a.
        if (c == QLatin1Char('#'))
            break;
        if (c.isSpace()) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // A quote may open inside a word, so note="a b" becomes the single word note=a b.
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            word += c;
    }
    if (quoted) {
        *error = QStringLiteral("a quote is not closed");
        return false;
    }
    if (inWord)
        words->append(word);
    return true;
}

bool parseFields(const QStringList& words, int from, erpFieldValues* fields, QString* error)
{
    for (int i = from; i < words.size(); ++i) {
        // The first "=" separates name and value, so a value may contain more of them: map=x=1
        // gives the field map with the text x=1. A position of 0 would mean an empty name and is
        // refused; an empty value is allowed.
        const int eq = words[i].indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("\"%1\" is no field=value").arg(words[i]);
            return false;
        }
        fields->append(qMakePair(words[i].left(eq), words[i].mid(eq + 1)));
    }
    return true;
}
// "transfer SERVICE FILE [field=value ...] [blocks=N]": request fields are sent,
// fields of the client's answer are checked.
bool parseTransfer(const QStringList& words, const QString& folder, erpStep* step, QString* error)
{
    step->kind = erpStep::Transfer;
    step->service = words.value(1);
    if (!erpIsTransferService(step->service)) {
        *error = QStringLiteral("\"%1\" starts no transfer (fileCopyToClient, fileCopyToServer, "
                                "errorReportsCopyToServer)")
                     .arg(step->service);
        return false;
    }
    if (words.size() < 3 || words[2].isEmpty()) {
        *error = QStringLiteral("\"transfer\" needs the server's file");
        return false;
    }
    // An absolute file name is kept as it is; a relative one such as data.bin in the folder
    // /srv/demo becomes /srv/demo/data.bin.
    step->path = QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(words[2]);
    erpFieldValues values;
    if (!parseFields(words, 3, &values, error))
        return false;
    for (const auto& v : values) {
        // An option of the step, not a field of the message, so it is taken out before the field
        // lookups. Without it maxBlocks stays at -1; 0 is accepted.
        if (v.first == QLatin1String("blocks")) {
            bool ok = false;
            step->maxBlocks = v.second.toInt(&ok);
            if (!ok || step->maxBlocks < 0) {
                *error = QStringLiteral("\"blocks\" needs a count from 0");
                return false;
            }
        } else if (v.first == QLatin1String("fileSize") && erpIsCopyToClient(step->service)) {
            *error = QStringLiteral("the file's size is announced as it is");
            return false;
        } else if (erpServerFieldKnown(step->service, v.first)) {
            // The server's side is asked first, so a name known to both sides is a value to send
            // and not one to check.
            step->fields.append(v);
        } else if (erpClientFieldKnown(step->service, v.first)) {
            step->checks.append(v);
        } else {
            *error = QStringLiteral("%1 has no field \"%2\"").arg(step->service, v.first);
            return false;
        }
    }
    // Runs on the complete set of request fields; the checks for the client's answer are not part
    // of it.
    return erpServiceOpsFor(step->service)->checkServer(step->fields, error);
}
} // namespace

bool erpIsTransferService(const QString& service)
{
    return erpIsCopyToClient(service) || service == QLatin1String("fileCopyToServer") ||
           service == QLatin1String("errorReportsCopyToServer");
}

bool erpIsCopyToClient(const QString& service)
{
    // The direction matters to parseTransfer, which refuses a given fileSize for this service
    // only.
    return service == QLatin1String("fileCopyToClient");
}

bool erpScenario::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the scenario \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Has to be set before parse, which resolves the files of transfer steps against it.
    folder = QFileInfo(path).absolutePath();
    // parse reports "12: reason", so the full message becomes "path:12: reason".
    if (!parse(QString::fromUtf8(file.readAll()), error)) {
        *error = path + QLatin1Char(':') + *error;
        return false;
    }
    return true;
}

bool erpScenario::parse(const QString& text, QString* error)
{
    // Every parse starts afresh, and steps ahead of the first "connection" line belong to
    // connection 1. After a failure the steps read so far remain, so the result counts only when
    // true is returned.
    connections.clear();
    int connection = 1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QStringList w;
        QString why;
        // Returns false so that a caller can report and leave in one statement.
        auto fail = [&](const QString& text) {
            *error = QStringLiteral("%1: %2").arg(n + 1).arg(text);
            return false;
        };
        if (!splitWords(lines[n], &w, &why))
            return fail(why);
        if (w.isEmpty())
            continue;
        const QString& verb = w[0];
        erpStep step;
        // Kept in the step because the turn check below runs after the lines have been left
        // behind.
        step.line = n + 1;
        if (verb == QLatin1String("connection")) {
            bool ok = false;
            connection = w.value(1).toInt(&ok);
            if (!ok || connection < 1 || w.size() != 2)
                return fail(QStringLiteral("\"connection\" needs a number from 1"));
            // The lookup itself creates the entry, so a connection without steps still exists.
            // Naming a number again continues its list.
            connections[connection];
            continue;
        } else if (verb == QLatin1String("expect") && w.value(1) == QLatin1String("close") && w.size() == 2) {
            // Tested ahead of the general "expect", which would look up "close" as a service.
            step.kind = erpStep::ExpectClose;
        } else if (verb == QLatin1String("expect") || verb == QLatin1String("send")) {
            step.kind = verb == QLatin1String("send") ? erpStep::Send : erpStep::Expect;
            step.service = w.value(1);
            const erpServiceOps* ops = erpServiceOpsFor(step.service);
            if (!ops)
                return fail(QStringLiteral("\"%1\" is no service").arg(step.service));
            if (!parseFields(w, 2, &step.fields, &why))
                return fail(why);
            // Only names in a sent message are looked up here; this runs before checkServer sees
            // the values.
            for (const auto& f : step.fields)
                if (step.kind == erpStep::Send && !erpServerFieldKnown(step.service, f.first))
                    return fail(QStringLiteral("%1 has no field \"%2\" to send").arg(step.service, f.first));
            if (step.kind == erpStep::Send && !ops->checkServer(step.fields, &why))
                return fail(why);
        } else if (verb == QLatin1String("fault") && w.value(1) == QLatin1String("wrong-name") && w.size() <= 3) {
            step.kind = erpStep::FaultWrongName;
            // The name is optional, but one that is given must not be a real service; "malformed"
            // demands the opposite.
            step.service = w.value(2, QStringLiteral("noSuchService"));
            if (erpServiceOpsFor(step.service))
                return fail(QStringLiteral("\"%1\" is a service, not a wrong name").arg(step.service));
        } else if (verb == QLatin1String("fault") && w.value(1) == QLatin1String("malformed") && w.size() == 3) {
            step.kind = erpStep::FaultMalformed;
            step.service = w[2];
            if (!erpServiceOpsFor(step.service))
                return fail(QStringLiteral("\"%1\" is no service").arg(step.service));
        } else if (verb == QLatin1String("fault") && w.value(1) == QLatin1String("drop") && w.size() == 2) {
            step.kind = erpStep::FaultDrop;
        } else if (verb == QLatin1String("transfer")) {
            if (!parseTransfer(w, folder, &step, &why))
                return fail(why);
        } else if (verb == QLatin1String("delay") && w.size() == 2) {
            bool ok = false;
            step.kind = erpStep::Delay;
            step.milliseconds = w[1].toInt(&ok);
            if (!ok || step.milliseconds < 0 || step.milliseconds > 600000)
                return fail(QStringLiteral("\"delay\" needs milliseconds (0 to 600000)"));
        } else if (verb == QLatin1String("await") && w.size() == 2) {
            step.kind = erpStep::Await;
            // The awaited name travels in the service member and is not looked up as a service.
            step.service = w[1];
        } else {
            return fail(QStringLiteral("unknown step \"%1\"").arg(lines[n].trimmed()));
        }
        connections[connection].append(step);
    }
    // The turn passes strictly: the client speaks first, then each side once.
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        // Done per connection after reading, since the steps of one connection may be scattered
        // over the script. The sequence expect, send, expect close passes; two sends in a row fail
        // at the second.
        bool serverTurn = false;
        for (const erpStep& s : it.value()) {
            auto fail = [&](const QString& text) {
                *error = QStringLiteral("%1: %2").arg(s.line).arg(text);
                return false;
            };
            switch (s.kind) {
            case erpStep::Expect:
            case erpStep::ExpectClose:
                if (serverTurn)
                    return fail(QStringLiteral("the server has the turn here: send something first"));
                serverTurn = true;
                break;
            case erpStep::Send:
            case erpStep::FaultWrongName:
            case erpStep::FaultMalformed:
                if (!serverTurn)
                    return fail(QStringLiteral("the client has the turn here: expect something first"));
                serverTurn = false;
                break;
            case erpStep::Transfer:
                // The server's requests and the client's answers alternate
                // within it; the server keeps the turn.
                if (!serverTurn)
                    return fail(QStringLiteral("the client has the turn here: expect something first"));
                // The turn stays with the server, so a send or another transfer may follow
                // directly.
                break;
            case erpStep::FaultDrop:
            case erpStep::Delay:
            case erpStep::Await:
                // These steps exchange no message, so they may stand anywhere and leave the turn
                // as it was.
                break;
            }
        }
    }
    return true;
}
