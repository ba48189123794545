// The Windows bench-suite's end for a failure in the C++ library's pieces
// (platform/cxx_runtime/): the reason on the console's standard error, exit code 3.
#include <windows.h>

#include <string>

#include "cxx_runtime.h"

void CxxRuntimeFail(const char* what) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    const char prefix[] = "bench-suite: ";
    if (handle != NULL && handle != INVALID_HANDLE_VALUE) {
        WriteFile(handle, prefix, sizeof prefix - 1, &written, NULL);
        WriteFile(handle, what, static_cast<DWORD>(std::char_traits<char>::length(what)),
                  &written, NULL);
        WriteFile(handle, "\r\n", 2, &written, NULL);
    }
    ExitProcess(3);
}
