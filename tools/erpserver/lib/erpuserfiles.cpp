// The users' own files, kept by the server as a real server keeps them: the
// history and settings ("userfile1") and the own command page ("userfile2"),
// one folder per user. A reading action (the login, the page's start) copies
// the user's file, or the file a new user starts with, to the client and lets
// the client read it; a writing action (the end of the session, a save) lets
// the client write its file and fetches it when the client changed it. A file
// is replaced only once the whole new one has arrived.

#include "erpsession.h"

#include "erpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The client's temporary file of each user file.
QString tempNameOf(const QString& identifier)
{
    return identifier == QLatin1String("userfile2") ? QStringLiteral("userpage.ucm") : QStringLiteral("userfile1.ini");
}

// A user's name as a folder name: nothing that leaves the folder of the users.
bool usableAsFolder(const QString& user)
{
    return !user.isEmpty() && !user.contains(QLatin1Char('/')) && !user.contains(QLatin1Char('\\')) && user != QLatin1String(".") && user != QLatin1String("..");
}

} // namespace

bool erpSession::serveUserFile(const erpFieldValues& request, QString* why)
{
    const erpConfig& config = m_shared->config;
    const QString identifier = erpFieldValue(request, QStringLiteral("userFileIdentifier"));
    const QString context = erpFieldValue(request, QStringLiteral("context"));
    const bool reading = erpFieldValue(request, QStringLiteral("readOnly")) == QLatin1String("true");
    erpFieldValues answer{{QStringLiteral("userFileIdentifierOut"), identifier},
                          {QStringLiteral("contextOut"), context}};
    const bool known = identifier == QLatin1String("userfile1") || identifier == QLatin1String("userfile2");
    const QString folder = QDir(config.userFilesFolder).filePath(m_user);
    if (!known || !usableAsFolder(m_user) || !QDir().mkpath(folder)) {
        m_shared->log(m_number, QStringLiteral("user file \"%1\" of \"%2\" (%3): not kept here").arg(identifier, m_user, context));
        answer.append(qMakePair(QStringLiteral("ok"), QStringLiteral("false")));
        return sendMessage(QStringLiteral("getUserFile"), answer, why);
    }
    const QString kept = QDir(folder).filePath(identifier);
    const QString temp = tempNameOf(identifier);
    const erpFieldValues access{{QStringLiteral("tempFileName"), temp},
                                {QStringLiteral("userFileIdentifier"), identifier},
                                {QStringLiteral("context"), context},
                                {QStringLiteral("readOnly"), reading ? QStringLiteral("true") : QStringLiteral("false")}};
    bool ok = true;
    if (reading) {
        // The user's own file, else the one a new user starts with, else none at all.
        QString source = kept;
        if (!QFileInfo(source).isFile()) {
            source.clear();
            const QString languageDir = languageDirOf(m_language);
            QString start = config.userFileDefaults.value(identifier);
            const QStringList choices =
                start.replace(QLatin1String("{languageDir}"), languageDir).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            for (const QString& choice : choices) {
                const QString candidate = QDir(config.folder).absoluteFilePath(choice);
                if (QFileInfo(candidate).isFile()) {
                    source = candidate;
                    break;
                }
            }
        }
        if (!source.isEmpty()) {
            erpStep copy;
            copy.kind = erpStep::Transfer;
            copy.service = QStringLiteral("fileCopyToClient");
            copy.path = source;
            copy.fields = {{QStringLiteral("destination"), temp},
                           {QStringLiteral("expandClientFileNameWithLocalTmpDir"), QStringLiteral("true")}};
            if (!runTransfer(copy, why))
                return false;
        }
        // Without a file the client learns that there is none, and starts afresh.
        if (!sendMessage(QStringLiteral("accessUserFile"), access, why))
            return false;
        erpFieldValues read;
        if (!receiveAnswer(QStringLiteral("accessUserFile"), {}, &read, why))
            return false;
    } else {
        if (!sendMessage(QStringLiteral("accessUserFile"), access, why))
            return false;
        erpFieldValues written;
        if (!receiveAnswer(QStringLiteral("accessUserFile"), {}, &written, why))
            return false;
        const QString error = erpFieldValue(written, QStringLiteral("errText"));
        if (!error.isEmpty()) {
            m_shared->log(m_number, QStringLiteral("user file \"%1\" (%2): %3").arg(identifier, context, error));
            ok = false;
        } else if (erpFieldValue(written, QStringLiteral("changed")) == QLatin1String("true")) {
            const QString part = kept + QStringLiteral(".part");
            erpStep fetch;
            fetch.kind = erpStep::Transfer;
            fetch.service = QStringLiteral("fileCopyToServer");
            fetch.path = part;
            fetch.fields = {{QStringLiteral("source"), temp},
                            {QStringLiteral("expandClientFileNameWithLocalTmpDir"), QStringLiteral("true")},
                            {QStringLiteral("deleteSourceFile"), QStringLiteral("true")}};
            // A client that cannot send its file leaves the kept one as it was.
            if (!copyToServer(fetch, why, &ok))
                return false;
            if (ok) {
                QFile::remove(kept);
                ok = QFile::rename(part, kept);
            }
            QFile::remove(part);
        }
    }
    m_shared->log(m_number, QStringLiteral("user file \"%1\" of \"%2\" (%3): %4")
                                .arg(identifier, m_user, context, ok ? QStringLiteral("done") : QStringLiteral("failed")));
    answer.append(qMakePair(QStringLiteral("ok"), ok ? QStringLiteral("true") : QStringLiteral("false")));
    return sendMessage(QStringLiteral("getUserFile"), answer, why);
}
