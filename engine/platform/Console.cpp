#include "engine/platform/Console.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace OrbEngine::Console {

#if defined(_WIN32)
namespace {
// A console, not merely a character device: the C runtime's _isatty() is also true for NUL, the
// null device, where a console prompt would wait on input that never comes.
bool isConsole(DWORD standardHandle) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}
} // namespace
#endif

bool stdinIsTerminal() {
#if defined(_WIN32)
    return isConsole(STD_INPUT_HANDLE);
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool stdoutIsTerminal() {
#if defined(_WIN32)
    return isConsole(STD_OUTPUT_HANDLE);
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

void pause() {
    if (!stdinIsTerminal())
        return;
#if defined(_WIN32)
    // The console's own prompt. Our buffered output goes first: the prompt comes from another
    // process writing to the same console.
    std::fflush(stdout);
    std::system("pause");
#else
    std::fputs("Press any key to continue . . .", stdout);
    std::fflush(stdout);
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char c = 0;
    [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &c, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputs("\n", stdout);
    std::fflush(stdout);
#endif
}

} // namespace OrbEngine::Console
