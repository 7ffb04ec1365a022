#pragma once

// Local sockets between the programs of one user: a private folder for them and
// the check of who is on the other end.
#include <QString>

namespace winvyx {

// The folder <runtime>/winvyx-<name> (XDG_RUNTIME_DIR, else /tmp with the user
// id appended), made on first use with mode 0700. Empty when it cannot be made
// or is not a private folder of this user (a link, another owner).
QString privateRuntimeFolder(const QString& name);

// Why privateRuntimeFolder(name) is empty. Without XDG_RUNTIME_DIR the folder
// lies in the shared temporary folder, where another user can make it first:
// DDE and the command pipe then stay off, and the user is told this.
struct PrivateFolderProblem
{
    enum class Kind { None,
                      CannotMake,
                      NotAFolder,
                      OtherOwner,
                      OpenToOthers };
    Kind kind = Kind::None;
    QString folder;
    unsigned owner = 0;  // OtherOwner: the owner's user id
    QString systemError; // CannotMake, OpenToOthers: the system's reason
    bool isNone() const { return kind == Kind::None; }
    // In English: for traces and programs without the message dictionary.
    QString text() const;
};
PrivateFolderProblem privateRuntimeFolderProblem(const QString& name);

// Whether the process at the other end of the connected local socket runs as
// this process's user.
bool peerIsSameUser(int socketDescriptor);

} // namespace winvyx
