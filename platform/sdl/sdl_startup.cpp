// The process start-up of the Linux programs: the x87 precision control to 53 bits
// (rounding stays to nearest) before anything else, then WinMain, whose result is the
// exit code. When WinMain reports that the display could not be set up, one line on
// standard error says which step failed and why.
#include <cstdio>
#include <cstring>

#include "sdl_platform.h"
#include "x87_control.h"

struct PlatformModule {
    int unused;
};

namespace {
constexpr int kShowDefault = 10;  // the show command a program gets when started normally
constexpr int kExitDisplayFailed = 1;
PlatformModule g_module;
char g_no_arguments[] = "";
const char* g_program_name = "";
}  // namespace

void PlatformSetProgramName(const char* name) {
    g_program_name = name;
}

const char* PlatformProgramName() {
    return g_program_name;
}

int main(int, char** argv) {
    X87SetDoublePrecision();
    const char* slash = std::strrchr(argv[0], '/');
    PlatformSetProgramName(slash != nullptr ? slash + 1 : argv[0]);
    const int code = WinMain(&g_module, nullptr, g_no_arguments, kShowDefault);
    if (code == kExitDisplayFailed) {
        const std::string& failure = PlatformLastFailure();
        std::fprintf(stderr, "%s: %s\n", PlatformProgramName(),
                     failure.empty() ? "display set-up failed" : failure.c_str());
    }
    PlatformShutDown();
    return code;
}
