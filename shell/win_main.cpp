// WinMain and WndProc of one program. This file is compiled once per program with
//   BENCH_REGION      the region it draws (kRegionDetail or kRegionWhole)
//   BENCH_3DNOW_GATE  1 when it draws with a 3DNow! kernel and must ask the processor
//                     first; 0 leaves the probe and its texts out of the program.
#include <windows.h>
#include <ddraw.h>

#include "display.h"
#include "driver.h"
#include "region.h"
#include "render_region.h"

#if !defined(BENCH_REGION) || !defined(BENCH_3DNOW_GATE)
#error "BENCH_REGION and BENCH_3DNOW_GATE select what this program draws"
#endif

#if BENCH_3DNOW_GATE
#include "has3dnow.h"

// Code page 932 bytes: ちょいまち / CPUが3DNow!に対応していません。
static const char kNo3DNowCaption[] = "\x82\xbf\x82\xe5\x82\xa2\x82\xdc\x82\xbf";
static const char kNo3DNowText[] =
    "CPU\x82\xaa"
    "3DNow!\x82\xc9\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42\n";
#endif

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        DisplayRelease();
        ShowCursor(TRUE);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

int APIENTRY WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show_command) {
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = NULL;
    wc.lpszMenuName = kWindowName;
    wc.lpszClassName = kWindowName;
    RegisterClassA(&wc);

    HWND window = CreateWindowExA(WS_EX_TOPMOST, kWindowName, kWindowName, WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  NULL, NULL, instance, NULL);
    if (window == NULL) return kExitDisplayFailed;
    ShowWindow(window, show_command);
    UpdateWindow(window);
    SetFocus(window);
    ShowCursor(FALSE);

#if BENCH_3DNOW_GATE
    // Before any display set-up, so that a refusal never changes the screen mode.
    if (Has3DNow() == 0) {
        ShowCursor(TRUE);
        MessageBoxA(window, kNo3DNowText, kNo3DNowCaption, MB_OK);
        DestroyWindow(window);
        return kExitNo3DNow;
    }
#endif

    if (!DisplaySetUp(window)) {
        DestroyWindow(window);
        return kExitDisplayFailed;
    }

    MSG msg;
    for (;;) {
        // Everything already waiting is dispatched first; WM_QUIT ends the run.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE)) {
            if (!GetMessageA(&msg, NULL, 0, 0)) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }

        // The queue is empty: the timed run. Lock, unlock and formatting stay outside it.
        if (!DisplayLockFrame()) {
            DestroyWindow(window);
            return kExitDisplayFailed;
        }
        const DWORD t0 = GetTickCount();
        RenderRegion(BENCH_REGION.x0, BENCH_REGION.x1, BENCH_REGION.y0, BENCH_REGION.y1,
                     kMaxIterations);
        const DWORD t1 = GetTickCount();
        DisplayUnlockFrame();

        char text[256];
        FormatResult(text, sizeof(text), t0, t1);
        ShowCursor(TRUE);
        MessageBoxA(window, text, kResultCaption, MB_OK);
        // Destruction posts WM_QUIT, which the loop takes before the queue is empty again.
        DestroyWindow(window);
    }
}
