// Loaded into a benchmark run by its check (LD_PRELOAD), and so into every
// program the run starts: notes each runtime folder (XDG_RUNTIME_DIR) that a
// program is started with or sets for itself, with the folder's mode and
// whether this user owns it at that moment, one line in the file that
// WINVYX_BENCH_EXEC_LOG names. The check finds there a runtime folder open to
// others, which a run makes and removes before anyone could look at it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

using Execve = int (*)(const char*, char* const[], char* const[]);
using Execv = int (*)(const char*, char* const[]);
using Setenv = int (*)(const char*, const char*, int);
using Putenv = int (*)(char*);

// Looked up before main: a child between fork and exec may not load anything.
Execve g_execve;
Execv g_execv;
Execv g_execvp;
Setenv g_setenv;
Putenv g_putenv;

__attribute__((constructor)) void lookUp()
{
    g_execve = reinterpret_cast<Execve>(dlsym(RTLD_NEXT, "execve"));
    g_execv = reinterpret_cast<Execv>(dlsym(RTLD_NEXT, "execv"));
    g_execvp = reinterpret_cast<Execv>(dlsym(RTLD_NEXT, "execvp"));
    g_setenv = reinterpret_cast<Setenv>(dlsym(RTLD_NEXT, "setenv"));
    g_putenv = reinterpret_cast<Putenv>(dlsym(RTLD_NEXT, "putenv"));
}

const char kName[] = "XDG_RUNTIME_DIR=";

// "<mode in octal> <1 when this user owns it> <folder>", or "missing <folder>".
// Only calls that are safe between fork and exec.
void note(const char* folder)
{
    const int saved = errno;
    const char* log = std::getenv("WINVYX_BENCH_EXEC_LOG");
    if (log != nullptr && folder != nullptr && *folder != '\0') {
        struct stat info
        {};
        char line[4200];
        int n = 0;
        if (::lstat(folder, &info) == 0)
            n = std::snprintf(line, sizeof line, "%o %d %s\n", unsigned(info.st_mode & 07777),
                              info.st_uid == ::getuid() ? 1 : 0, folder);
        else
            n = std::snprintf(line, sizeof line, "missing %s\n", folder);
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (n > 0 && ::write(fd, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1) < 0) {
            }
            ::close(fd);
        }
    }
    errno = saved;
}

void noteEnvironment(char* const* env)
{
    for (; env != nullptr && *env != nullptr; ++env)
        if (std::strncmp(*env, kName, sizeof kName - 1) == 0)
            note(*env + sizeof kName - 1);
}

} // namespace

extern "C" {

int execve(const char* path, char* const argv[], char* const envp[])
{
    noteEnvironment(envp);
    return g_execve(path, argv, envp);
}

int execv(const char* path, char* const argv[])
{
    noteEnvironment(environ);
    return g_execv(path, argv);
}

int execvp(const char* file, char* const argv[])
{
    noteEnvironment(environ);
    return g_execvp(file, argv);
}

int setenv(const char* name, const char* value, int overwrite)
{
    const int result = g_setenv(name, value, overwrite);
    if (result == 0 && std::strcmp(name, "XDG_RUNTIME_DIR") == 0)
        note(std::getenv(name));
    return result;
}

int putenv(char* text)
{
    const int result = g_putenv(text);
    if (result == 0 && std::strncmp(text, kName, sizeof kName - 1) == 0)
        note(text + sizeof kName - 1);
    return result;
}
}
