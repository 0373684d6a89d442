// A tiny program for the process-layer tests, the same on every platform: it carries out its
// arguments in order, so a test can say what a child writes, reads, waits for and how it ends.
//
//   out TEXT    TEXT and a line end on standard output     err TEXT   the same on standard error
//   env NAME    the variable's value, or "unset"           stdin      reads standard input to its end
//   sleep MS    waits                                      exit N     ends with exit code N
//   crash       dies of an invalid memory access
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (action == "out" || action == "err") {
            std::FILE* stream = action == "out" ? stdout : stderr;
            std::fprintf(stream, "%s\n", value);
            std::fflush(stream);
            ++i;
        } else if (action == "env") {
            const char* variable = std::getenv(value);
            std::printf("%s\n", variable ? variable : "unset");
            std::fflush(stdout);
            ++i;
        } else if (action == "stdin") {
            while (std::fgetc(stdin) != EOF) {
            }
        } else if (action == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value)));
            ++i;
        } else if (action == "exit") {
            std::exit(std::atoi(value));
        } else if (action == "crash") {
#if defined(_WIN32)
            SetErrorMode(SEM_NOGPFAULTERRORBOX); // no dialog: the parent sees the exception code
            volatile int* nowhere = nullptr;
            *nowhere = 1;
#else
            std::raise(SIGSEGV);
#endif
        } else {
            std::fprintf(stderr, "orb-process-probe: unknown action \"%s\"\n", action.c_str());
            return 2;
        }
    }
    return 0;
}
