#pragma once

// Local sockets between the programs of one user: a private folder for them and
// the check of who is on the other end.
#include <QString>

namespace winvyx {

// The folder <runtime>/winvyx-<name> (XDG_RUNTIME_DIR, else /tmp with the user
// id appended), made on first use with mode 0700. Empty when it cannot be made
// or is not a private folder of this user (a link, another owner).
QString privateRuntimeFolder(const QString& name);

// Whether the process at the other end of the connected local socket runs as
// this process's user.
bool peerIsSameUser(int socketDescriptor);

} // namespace winvyx
