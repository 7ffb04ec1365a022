// Appends one record per run to the file named by WINVYX_TESTPROG_OUT: its
// arguments one per line, then the variables a started program is given.
// WINVYX_TESTPROG_SLEEP_MS delays the end, WINVYX_TESTPROG_EXIT sets the exit code.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <thread>

int main(int argc, char** argv)
{
    if (const char* sleepMs = std::getenv("WINVYX_TESTPROG_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleepMs)));
    if (const char* out = std::getenv("WINVYX_TESTPROG_OUT")) {
        if (FILE* f = std::fopen(out, "a")) {
            for (int i = 1; i < argc; ++i)
                std::fprintf(f, "arg=%s\n", argv[i]);
            for (const char* name : {"DVEDEP", "VOZU_CLIENTWINDIR", "QT_QPA_PLATFORM", "QTWEBENGINE_REMOTE_DEBUGGING"}) {
                const char* value = std::getenv(name);
                std::fprintf(f, "%s=%s\n", name, value ? value : "<unset>");
            }
            std::fprintf(f, "end\n");
            std::fclose(f);
        }
    }
    const char* code = std::getenv("WINVYX_TESTPROG_EXIT");
    return code ? std::atoi(code) : 0;
}
