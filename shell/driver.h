// The program driver: WinMain (win_main.cpp, compiled once per program with its region and
// whether it asks for 3DNow!) and what it shares with the tests.
#pragma once

#include <cstddef>

#include <windows.h>

// Exit codes of WinMain.
constexpr int kExitDone = 0;           // result shown, or the user closed the window first
constexpr int kExitDisplayFailed = 1;  // window creation, display set-up or frame lock
constexpr int kExitNo3DNow = 2;        // the processor lacks 3DNow! (after the refusal box)

// Class name, window title and class menu name.
extern const char kWindowName[];

// The result box, in code page 932: caption "結果", text "実行時間   %6.3fs    \n".
extern const char kResultCaption[];
extern const char kResultFormat[];

// Formats the time from tick t0 to tick t1 (the unsigned 32-bit difference, so one wrap
// of the counter is harmless) in seconds into text.
void FormatResult(char* text, size_t size, DWORD t0, DWORD t1);

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
