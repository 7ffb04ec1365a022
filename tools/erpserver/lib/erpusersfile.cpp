/*
 * Keeps user names with salted PBKDF2 password hashes in a text file, one user per line, and
 * checks passwords against them. load replaces the users in memory with those of the file, and
 * verify looks only at that memory, deriving a hash with the entry's own salt and iteration count.
 * addUser rewrites the file and does not touch the memory, so a new user or password counts for
 * verify only after another load.
 */
#include "erpusersfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

namespace {
// New lines get these values, while load accepts other iteration counts and salts of 8 bytes or
// more, so Iterations can change without breaking old lines. A different HashBytes would make load
// reject them.
enum { Iterations = 20000,
       SaltBytes = 16,
       HashBytes = 32 };
const char Scheme[] = "pbkdf2-sha256";

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, HashBytes);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Collects the differences of all bytes instead of stopping at the first, so the time taken
    // does not show how many leading bytes match.
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

bool erpUsersFile::validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name)
        if (c == QLatin1Char(':') || c.isSpace() || !c.isPrint())
            return false;
    return true;
}

bool erpUsersFile::load(const QString& path, QString* error)
{
    m_users.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the users file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(':'));
        bool ok = false;
        Entry e;
        if (parts.size() == 5 && parts[1] == QLatin1String(Scheme)) {
            e.iterations = parts[2].toInt(&ok);
            e.salt = QByteArray::fromBase64(parts[3].toLatin1());
            e.hash = QByteArray::fromBase64(parts[4].toLatin1());
        }
        // `ok` is tested first, so the entry's numbers are read only once they were parsed. A bad
        // line ends the load with the users before it still in m_users.
        if (!ok || !validName(parts[0]) || e.iterations < 1000 || e.iterations > 10000000 || e.salt.size() < 8 || e.hash.size() != HashBytes) {
            *error = QStringLiteral("%1:%2: not a user line (name:%3:iterations:salt:hash)")
                         .arg(path)
                         .arg(lineNumber)
                         .arg(QLatin1String(Scheme));
            return false;
        }
        m_users.insert(parts[0], e);
    }
    return true;
}

bool erpUsersFile::verify(const QString& name, const QString& password) const
{
    auto it = m_users.constFind(name);
    if (it == m_users.constEnd()) {
        // Spends the derivation of a default entry on an unknown name too, so that a quick refusal
        // does not reveal which names exist.
        derive(password, QByteArray(SaltBytes, 'x'), Iterations);
        return false;
    }
    return sameBytes(derive(password, it->salt, it->iterations), it->hash);
}

bool erpUsersFile::addUser(const QString& path, const QString& name, const QString& password, QString* error)
{
    if (!validName(name)) {
        *error = QStringLiteral("a user name must not be empty, nor hold blanks or \":\"");
        return false;
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("the password must not be empty");
        return false;
    }
    QStringList lines;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read \"%1\": %2").arg(path, old.errorString());
            return false;
        }
        while (!old.atEnd()) {
            const QString line = QString::fromUtf8(old.readLine()).remove(QLatin1Char('\n'));
            // Drops the user's former line, so adding an existing name changes the password. The
            // colon matters: "ann:" leaves a line starting with "anna:" in place.
            if (!line.startsWith(name + QLatin1Char(':')))
                lines << line;
        }
    }
    QByteArray salt(SaltBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    const QByteArray hash = derive(password, salt, Iterations);
    lines << QStringLiteral("%1:%2:%3:%4:%5")
                 .arg(name, QLatin1String(Scheme), QString::number(Iterations),
                      QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, out.errorString());
        return false;
    }
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Until commit replaces it, the old file stays as it was; commit also reports an earlier
    // failed write.
    if (!out.commit()) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, out.errorString());
        return false;
    }
    return true;
}
