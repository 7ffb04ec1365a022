#pragma once

// Local sockets between the programs of one user: a private folder for them and
// the check of who is on the other end.
#include <QString>

namespace winvyx {

// The longest path a local socket can have (sun_path holds it with its zero).
constexpr int maxSocketPath = 107;
// What a private folder leaves at least for the names of the sockets in it.
constexpr int socketNameRoom = 64;
// The longest runtime folder whose private folders <runtime>/winvyx-<name>/
// (names of up to 8 bytes) leave that room.
constexpr int longestRuntimePath = maxSocketPath - socketNameRoom - int(sizeof "/winvyx-12345678/" - 1);

// The folder <runtime>/winvyx-<name> (XDG_RUNTIME_DIR, else /tmp with the user
// id appended), made on first use with mode 0700. For a runtime folder longer
// than longestRuntimePath the folder is
// /tmp/vyx-<uid>/<key>/<name> instead, <key> drawn from the runtime folder's
// real path: the programs of one runtime folder meet there, those of another
// stay apart. Every level is made 0700 and checked to be a folder of this user.
// Empty when it cannot be made or is not a private folder of this user (a
// link, another owner).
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

// The short folders made for runtime folders that lie below `folder`: each
// short folder holds a link "runtime" to the runtime folder it serves. They go
// with everything in them, and /tmp/vyx-<uid> too once it is empty. For
// whoever removes runtime folders of its own (the tests do, many per run).
void removeShortRuntimeFolders(const QString& folder);

// Whether the process at the other end of the connected local socket runs as
// this process's user.
bool peerIsSameUser(int socketDescriptor);

} // namespace winvyx
