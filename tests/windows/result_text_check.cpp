// A windowed program linked like the benchmark programs (their start-up, the C runtime
// DLL's formatter): formats the shared table of tick differences with FormatResult and
// compares each text byte for byte with the one the programs must show.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "driver.h"
#include "result_text_cases.h"

namespace {

// The text after the label, its line feed written as \n.
void Shown(const char* text, char* out, size_t size) {
    size_t n = 0;
    for (const char* p = text; *p != '\0' && n + 3 < size; ++p) {
        if (*p == '\n') {
            out[n++] = '\\';
            out[n++] = 'n';
        } else {
            out[n++] = *p;
        }
    }
    out[n] = '\0';
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Code page 932 bytes of the label 実行時間.
    const char label[] = "\x8e\xc0\x8d\x73\x8e\x9e\x8a\xd4";
    int failures = 0;
    for (const ResultTextCase& c : kResultTextCases) {
        char expected[64];
        _snprintf(expected, sizeof expected, "%s   %ss    \n", label, c.number);
        expected[sizeof expected - 1] = '\0';
        char text[256];
        std::memset(text, 'x', sizeof text);
        FormatResult(text, sizeof text, c.t0, c.t1);
        const bool ok = std::strcmp(text, expected) == 0;
        if (!ok) ++failures;
        char shown[64], shown_expected[64], line[200];
        Shown(text + sizeof label - 1, shown, sizeof shown);
        Shown(expected + sizeof label - 1, shown_expected, sizeof shown_expected);
        _snprintf(line, sizeof line, "%s %08lx..%08lx: [%s] expected [%s]\n", ok ? "ok  " : "FAIL",
                  c.t0, c.t1, shown, shown_expected);
        line[sizeof line - 1] = '\0';
        std::fputs(line, stdout);
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
