#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The users the daemon lets in: one line per user, "name:pbkdf2-sha256:
// iterations:salt:hash" (salt and hash in base64), lines starting with "#" are
// comments. Only salted hashes are stored; a password never is.
class erpUsersFile
{
public:
    bool load(const QString& path, QString* error);
    // Constant work for unknown names, so timing does not tell which names exist.
    bool verify(const QString& name, const QString& password) const;
    int count() const { return m_users.size(); }

    // Adds the user, or gives an existing one the new password; the file is
    // replaced as a whole, so a failed write leaves the old one.
    static bool addUser(const QString& path, const QString& name, const QString& password, QString* error);
    static bool validName(const QString& name);

private:
    struct Entry
    {
        int iterations = 0;
        QByteArray salt;
        QByteArray hash;
    };
    QHash<QString, Entry> m_users;
};
