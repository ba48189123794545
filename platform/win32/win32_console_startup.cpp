// The process start-up of the Windows bench-suite, a console program, in place of the
// toolchain's (whose code uses conditional moves, which no Pentium executes): the x87
// precision control to 53 bits with rounding to nearest, the command line split into
// argc and argv by the C runtime DLL as every msvcrt.dll program gets it, the global
// constructors, main, the functions registered with atexit, and main's result as the exit
// code.
//
// Nothing else of a C start-up is needed: the suite has no thread-local data and uses no
// C stream (its console text goes through WriteFile), and msvcrt.dll initialises itself
// when it is loaded.
#include <windows.h>

#include <cstdlib>

#include "x87_control.h"

// The program's main under a name that may be called: C++ forbids calling main itself.
extern "C" int SuiteMain(int argc, char** argv) __asm__("_main");

// msvcrt.dll's argument parser, as its own start-up code calls it. Older versions return
// nothing, so no result is read.
struct MainArgsStartInfo {
    int new_mode;
};
extern "C" __declspec(dllimport) void __cdecl __getmainargs(int* argc, char*** argv,
                                                            char*** environment, int wildcards,
                                                            MainArgsStartInfo* info);

// The linker's list of global constructors: -1, the constructors, 0. They run from the
// last to the first, as the toolchain's own start-up runs them.
typedef void (*Function)();
extern "C" Function __CTOR_LIST__[];

namespace {

bool g_constructed = false;
constexpr int kMaxExitFunctions = 32;
Function g_exit_functions[kMaxExitFunctions];
int g_exit_function_count = 0;

}  // namespace

// The compiler calls this at the top of main.
extern "C" void __main() {
    if (g_constructed) return;
    g_constructed = true;
    int count = 0;
    while (__CTOR_LIST__[count + 1] != nullptr) ++count;
    for (int i = count; i >= 1; --i) __CTOR_LIST__[i]();
}

// Global destructors register here; they run after main returns, the last registered first.
extern "C" int atexit(Function function) {
    if (g_exit_function_count == kMaxExitFunctions) return -1;
    g_exit_functions[g_exit_function_count++] = function;
    return 0;
}

// The entry point named in the program's header (linked with -nostartfiles and this
// entry). Windows promises only 4-byte stack alignment here; the compiled code assumes 16.
extern "C" __attribute__((force_align_arg_pointer)) void mainCRTStartup() {
    const uint16_t word = X87ControlWord();
    X87SetControlWord(
        static_cast<uint16_t>((word & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision53));
    int argc = 0;
    char** argv = nullptr;
    char** environment = nullptr;
    MainArgsStartInfo info = {0};
    __getmainargs(&argc, &argv, &environment, 0, &info);
    const int code = SuiteMain(argc, argv);
    while (g_exit_function_count > 0) g_exit_functions[--g_exit_function_count]();
    ExitProcess(static_cast<UINT>(code));
}
