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
// A program holds the keyed folder it made or found (a shared lock on it) until
// releasePrivateRuntimeFolders(), so that no other program of the runtime
// folder removes it while this one makes its sockets there. The first short
// folder of a process also clears away the keyed folders that no program holds
// and whose runtime folder is gone (their link "runtime" points at nothing).
QString privateRuntimeFolder(const QString& name);

// Ends this program's hold on its short folders, once its sockets are gone
// (the DDE library when its last instance ends, the command pipe when it
// closes): a keyed folder that no other program holds loses its empty
// channel folders, then goes itself when nothing but its link is left, and
// /tmp/vyx-<uid> with it when that is empty. A socket still in it, this
// program's or another's, keeps its folder. Using a folder again holds it again.
void releasePrivateRuntimeFolders();

// Why privateRuntimeFolder(name) is empty. Without XDG_RUNTIME_DIR the folder
// lies in the shared temporary folder, where another user can make it first:
// DDE and the command pipe then stay off, and the user is told this. A runtime
// folder too long for sockets has its short folder there too.
struct PrivateFolderProblem
{
    enum class Kind { None,
                      CannotMake,
                      NotAFolder,
                      OtherOwner,
                      OpenToOthers };
    // Where the folder lies: in the runtime folder, in the shared temporary
    // folder for want of one, or in the short folder that stands in for a
    // runtime folder whose path is too long for sockets.
    enum class Place { RuntimeFolder,
                       NoRuntimeFolder,
                       ShortFolder };
    Kind kind = Kind::None;
    Place place = Place::RuntimeFolder;
    QString folder;
    QString runtime;     // ShortFolder: the runtime folder it stands in for
    QString shortRoot;   // ShortFolder: /tmp/vyx-<uid>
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
