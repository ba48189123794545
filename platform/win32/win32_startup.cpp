// The process start-up of the Windows programs, their entry point in place of the C
// runtime's: the x87 precision control to 53 bits with rounding to nearest before
// anything else, then WinMain, whose result is the exit code.
//
// The programs need nothing else from a start-up: no global constructors or destructors,
// no thread-local data, no command-line arguments, no atexit handlers. The C runtime DLL
// (msvcrt.dll) initialises itself when it is loaded. Leaving the toolchain's start-up out
// keeps its code (which uses conditional moves) out of the programs, so that they run on
// a Pentium or a K6-2.
#include <windows.h>

#include "x87_control.h"

namespace {

// The command line without the program's name and the blanks after it, as WinMain gets
// it. The name is either quoted (and may hold blanks) or ends at the first blank; in code
// page 932 no trail byte is a quote or a blank, so a byte-wise scan is safe.
LPSTR CommandLineArguments() {
    char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p != '\0' && *p != '"') ++p;
        if (*p == '"') ++p;
    } else {
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// The show command the program's starter asked for, or the default one.
int ShowCommand() {
    STARTUPINFOA info;
    info.cb = sizeof(info);
    GetStartupInfoA(&info);
    return (info.dwFlags & STARTF_USESHOWWINDOW) != 0 ? info.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

// The entry point named in the program's header (linked with -nostartfiles and this entry).
// Windows promises only 4-byte stack alignment here; aligning to the 16 bytes the compiled
// code assumes keeps the doubles in the stack frames of the render aligned, as the x87 unit
// loads them fastest.
extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
    // Precision 53 bits, rounding to nearest; the exception masks stay as the system set
    // them (all masked).
    const uint16_t word = X87ControlWord();
    X87SetControlWord(
        static_cast<uint16_t>((word & ~(kX87PrecisionMask | kX87RoundingMask)) | kX87Precision53));
    const int code = WinMain(GetModuleHandleA(NULL), NULL, CommandLineArguments(), ShowCommand());
    ExitProcess(static_cast<UINT>(code));
}
