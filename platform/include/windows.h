// Linux stand-in for the parts of the Windows interface that the benchmark programs use.
// Only what the programs need is declared here; the SDL2 layer behind it lives beside
// this folder.
#pragma once

#include <cstdint>

typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int32_t HRESULT;
typedef int BOOL;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct PlatformWindow;
typedef PlatformWindow* HWND;
