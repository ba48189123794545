/*
 * Implements the Windows and DirectDraw calls over file-scope globals: one window, one DirectDraw
 * object, one surface, a message deque and counters, all cleared by FakeReset and steered by the
 * FakeScript it copies. Each of these calls appends an entry to g_calls, then succeeds or fails as
 * the script says, so a test can check both the order of calls and the end state. A window exists
 * only after RegisterClassA stored a procedure; ShowWindow fills the queue; surface memory exists
 * only after SetDisplayMode set a depth and CreateSurface allocated it.
 */
#include "fake_platform.h"

#include <cstdio>
#include <deque>

struct PlatformWindow {
    WNDPROC proc;
    // Cleared by DestroyWindow; queued messages for a dead window are dropped and not dispatched.
    bool alive;
};

struct IDirectDraw {
    // Set to 1 by DirectDrawCreate; reaching 0 in Release ends the full-screen mode.
    int refs;
};

struct IDirectDrawSurface {
    int refs;
    // Set by Lock and cleared by Unlock, so a second Lock without an Unlock fails.
    bool locked;
};

namespace {

// The one failure code each refused DirectDraw call returns.
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

FakeScript g_script;
std::vector<std::string> g_calls;
std::vector<FakeBox> g_boxes;
// Starts at 0 and moves by one per ShowCursor call, up for TRUE and down for FALSE.
int g_cursor_count;
int g_show_cursor_calls;
int g_surface_releases;
int g_dd_releases;
bool g_full_screen;
int g_bytes_per_pixel;
size_t g_tick_index;
WNDPROC g_class_proc;
// The only window; CreateWindowExA hands out its address, which SetCooperativeLevel checks for.
PlatformWindow g_window;
IDirectDraw g_dd;
IDirectDrawSurface g_surface;
std::vector<unsigned char> g_memory;
long g_pitch;
std::deque<MSG> g_queue;
// Shared by all boxes of a run, so a later box takes the script's input where the earlier one
// stopped.
size_t g_box_input_index;
// WM_QUIT is not queued; TakeNext makes it up from this flag and g_quit_code once the queue is
// empty.
bool g_quit_posted;
int g_quit_code;

std::string MessageName(UINT message) {
    switch (message) {
        case WM_DESTROY: return "WM_DESTROY";
        case WM_CLOSE: return "WM_CLOSE";
        case WM_QUIT: return "WM_QUIT";
        default: {
            char hex[16];
            // Any other message shows as its number in hex, for example 5 as "0x0005".
            std::snprintf(hex, sizeof(hex), "0x%04X", message);
            return hex;
        }
    }
}

}  // namespace

// Clears every global so runs do not see one another's state; g_class_proc back to null makes
// CreateWindowExA fail until RegisterClassA runs again.
void FakeReset(const FakeScript& script) {
    g_script = script;
    g_calls.clear();
    g_boxes.clear();
    g_cursor_count = 0;
    g_show_cursor_calls = 0;
    g_surface_releases = 0;
    g_dd_releases = 0;
    g_full_screen = false;
    g_bytes_per_pixel = 0;
    g_tick_index = 0;
    g_class_proc = nullptr;
    g_window = PlatformWindow{nullptr, false};
    g_dd = IDirectDraw{0};
    g_surface = IDirectDrawSurface{0, false};
    g_memory.clear();
    g_pitch = 0;
    g_queue.clear();
    g_box_input_index = 0;
    g_quit_posted = false;
    g_quit_code = 0;
}

void FakeRecord(const std::string& entry) { g_calls.push_back(entry); }
const std::vector<std::string>& FakeCalls() { return g_calls; }
const std::vector<FakeBox>& FakeBoxes() { return g_boxes; }
int FakeCursorCount() { return g_cursor_count; }
int FakeShowCursorCalls() { return g_show_cursor_calls; }
int FakeSurfaceReleases() { return g_surface_releases; }
int FakeDirectDrawReleases() { return g_dd_releases; }
bool FakeFullScreen() { return g_full_screen; }
int FakeBytesPerPixel() { return g_bytes_per_pixel; }
std::vector<unsigned char>& FakeSurfaceMemory() { return g_memory; }
long FakeSurfacePitch() { return g_pitch; }

// Windows.

ATOM RegisterClassA(const WNDCLASSA* wc) {
    FakeRecord("RegisterClassA");
    g_class_proc = wc->lpfnWndProc;
    return 1;
}

HICON LoadIconA(HINSTANCE, LPCSTR) {
    FakeRecord("LoadIconA");
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
    FakeRecord("LoadCursorA");
    return nullptr;
}

int GetSystemMetrics(int index) {
    FakeRecord("GetSystemMetrics");
    // A 1280 x 1024 desktop: 1280 for SM_CXSCREEN, 1024 for any other index.
    return index == SM_CXSCREEN ? 1280 : 1024;
}

HWND CreateWindowExA(DWORD, LPCSTR, LPCSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                     LPVOID) {
    FakeRecord("CreateWindowExA");
    if (g_script.fail_create_window || g_class_proc == nullptr) return nullptr;
    g_window = PlatformWindow{g_class_proc, true};
    return &g_window;
}

BOOL ShowWindow(HWND window, int) {
    FakeRecord("ShowWindow");
    // Messages are queued when the window is shown, not when created: the scripted ones in order,
    // then the close request after them.
    for (UINT m : g_script.waiting) g_queue.push_back(MSG{window, m, 0, 0});
    if (g_script.close_when_shown) g_queue.push_back(MSG{window, WM_CLOSE, 0, 0});
    return FALSE;
}

BOOL UpdateWindow(HWND) {
    FakeRecord("UpdateWindow");
    return TRUE;
}

HWND SetFocus(HWND) {
    FakeRecord("SetFocus");
    return nullptr;
}

int ShowCursor(BOOL show) {
    FakeRecord(show ? "ShowCursor(TRUE)" : "ShowCursor(FALSE)");
    ++g_show_cursor_calls;
    // Returns the new count; hiding from 0 gives -1.
    g_cursor_count += show ? 1 : -1;
    return g_cursor_count;
}

BoxMetrics FakeBoxMetrics() {
    return BoxMetrics{32, 176, 1, 17, 16};
}

// With these metrics u = 1 and the box is 206 x 105 at (217, 187), which puts OK at {282, 252, 75,
// 25}.
BoxLayout FakeBoxLayout() {
    return LayoutBox(640, 480, FakeBoxMetrics());
}

// Chooses the way as the SDL2 layer does; a drawn box takes the scripted input until an
// event dismisses it.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT) {
    FakeRecord("MessageBoxA");
    // A destroyed window counts as none, which leads to the desktop's box while the display is up.
    const BoxWay way = ChooseBoxWay(g_script.box_display, g_script.box_driver,
                                    window != nullptr && window->alive, g_script.box_font);
    // A box that is not drawn counts as dismissed at once, taking no input.
    FakeBox box{caption, text, g_cursor_count, way, 0, true};
    if (way == kBoxDrawn || way == kBoxDrawnAndPrinted) {
        box.dismissed = false;
        const BoxRect ok = FakeBoxLayout().ok;
        BoxInputState state{false};
        // Stops at the dismissing event or when the input runs out; running out leaves the box not
        // dismissed.
        while (!box.dismissed && g_box_input_index < g_script.box_input.size()) {
            ++box.inputs_taken;
            box.dismissed = BoxDismissedBy(&state, g_script.box_input[g_box_input_index++], ok);
        }
    }
    g_boxes.push_back(box);
    return 1;
}

BOOL DestroyWindow(HWND window) {
    FakeRecord("DestroyWindow");
    if (window == nullptr || !window->alive) return FALSE;
    // The procedure gets WM_DESTROY while the window is still alive, and calls it makes see it so.
    window->proc(window, WM_DESTROY, 0, 0);
    window->alive = false;
    return TRUE;
}

static bool TakeNext(LPMSG msg, bool remove) {
    while (!g_queue.empty() && !g_queue.front().hwnd->alive) g_queue.pop_front();
    if (!g_queue.empty()) {
        *msg = g_queue.front();
        if (remove) g_queue.pop_front();
        return true;
    }
    // The quit message comes only after every queued message, however early PostQuitMessage ran,
    // and carries the exit code in wParam.
    if (g_quit_posted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0};
        // A peek without removal leaves the quit posted for the next call.
        if (remove) g_quit_posted = false;
        return true;
    }
    return false;
}

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT remove) {
    // Any remove value other than PM_NOREMOVE takes the message off.
    const bool found = TakeNext(msg, remove != PM_NOREMOVE);
    FakeRecord(found ? "PeekMessageA(" + MessageName(msg->message) + ")" : "PeekMessageA(none)");
    return found ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT) {
    if (!TakeNext(msg, true)) {
        FakeRecord("GetMessageA(would block)");
        // An empty queue cannot block here; -1 is returned and recorded instead.
        return -1;
    }
    FakeRecord("GetMessageA(" + MessageName(msg->message) + ")");
    // FALSE only for WM_QUIT, which ends a GetMessageA loop.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) {
    FakeRecord("TranslateMessage");
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    FakeRecord("DispatchMessageA(" + MessageName(msg->message) + ")");
    // The made-up WM_QUIT has no window, so it and messages for dead windows reach no procedure.
    if (msg->hwnd == nullptr || !msg->hwnd->alive) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    FakeRecord("DefWindowProcA(" + MessageName(message) + ")");
    // Closing by default destroys the window, which sends WM_DESTROY to its procedure.
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

void PostQuitMessage(int exit_code) {
    FakeRecord("PostQuitMessage(" + std::to_string(exit_code) + ")");
    g_quit_posted = true;
    g_quit_code = exit_code;
}

DWORD GetTickCount() {
    FakeRecord("GetTickCount");
    if (g_script.ticks.empty()) return 0;
    // Past the end the last value repeats: ticks {10, 20} give 10, 20, 20, and so on.
    const DWORD t = g_script.ticks[g_tick_index < g_script.ticks.size() ? g_tick_index
                                                                         : g_script.ticks.size() - 1];
    ++g_tick_index;
    return t;
}

// DirectDraw.

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* dd, IUnknown* outer) {
    FakeRecord(driver == nullptr && outer == nullptr ? "DirectDrawCreate" : "DirectDrawCreate(args)");
    if (g_script.fail_directdraw_create) return kFail;
    g_dd.refs = 1;
    *dd = &g_dd;
    return DD_OK;
}

HRESULT IDirectDraw_SetCooperativeLevel(LPDIRECTDRAW, HWND window, DWORD flags) {
    FakeRecord("SetCooperativeLevel(" + std::to_string(flags) + ")");
    // Only the window that CreateWindowExA returned is accepted; the flags are recorded in
    // decimal, so DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE shows as 17.
    if (g_script.fail_cooperative_level || window != &g_window) return kFail;
    return DD_OK;
}

HRESULT IDirectDraw_SetDisplayMode(LPDIRECTDRAW, DWORD width, DWORD height, DWORD bpp) {
    FakeRecord("SetDisplayMode(" + std::to_string(width) + "," + std::to_string(height) + "," +
               std::to_string(bpp) + ")");
    if (width != 640 || height != 480) return kFail;
    // The refusals come first so a test can make one depth fail while the other is accepted; only
    // 640 x 480 at 24 or 32 bits succeeds.
    if ((bpp == 24 && g_script.refuse_24) || (bpp == 32 && g_script.refuse_32)) return kFail;
    if (bpp != 24 && bpp != 32) return kFail;
    g_full_screen = true;
    g_bytes_per_pixel = static_cast<int>(bpp) / 8;
    return DD_OK;
}

HRESULT IDirectDraw_CreateSurface(LPDIRECTDRAW, LPDDSURFACEDESC desc,
                                  LPDIRECTDRAWSURFACE* surface, IUnknown* outer) {
    // Only an exact primary-surface request passes: right size, DDSD_CAPS alone, the primary caps,
    // and pointer and pitch still zero.
    const bool request_ok = desc->dwSize == sizeof(DDSURFACEDESC) && desc->dwFlags == DDSD_CAPS &&
                            desc->ddsCaps.dwCaps == DDSCAPS_PRIMARYSURFACE &&
                            desc->lpSurface == nullptr && desc->lPitch == 0 && outer == nullptr;
    FakeRecord(request_ok ? "CreateSurface(primary)" : "CreateSurface(bad request)");
    // Also fails before a display mode is set, when bytes per pixel is still 0.
    if (g_script.fail_create_surface || !request_ok || g_bytes_per_pixel == 0) return kFail;
    // At 24 bits with extra_pitch 8 the pitch is 1928 and the memory 1928 * 480 = 925440 bytes,
    // all set to fill.
    g_pitch = 640L * g_bytes_per_pixel + g_script.extra_pitch;
    g_memory.assign(static_cast<size_t>(g_pitch) * 480, g_script.fill);
    g_surface = IDirectDrawSurface{1, false};
    *surface = &g_surface;
    return DD_OK;
}

ULONG IDirectDraw_Release(LPDIRECTDRAW dd) {
    FakeRecord("Release(DirectDraw)");
    ++g_dd_releases;
    if (--dd->refs == 0) g_full_screen = false;
    return static_cast<ULONG>(dd->refs);
}

HRESULT IDirectDrawSurface_Lock(LPDIRECTDRAWSURFACE surface, LPRECT rect, LPDDSURFACEDESC desc,
                                DWORD flags, HANDLE event) {
    const bool whole = rect == nullptr && event == nullptr && desc->dwSize == sizeof(DDSURFACEDESC);
    FakeRecord(std::string("Lock(") + (flags == DDLOCK_WAIT ? "DDLOCK_WAIT" : std::to_string(flags)) +
               (whole ? ")" : ", bad arguments)"));
    // The scripted failure is chosen by whether flags equal DDLOCK_WAIT exactly, and comes before
    // the argument and lock checks.
    if (flags == DDLOCK_WAIT ? g_script.fail_lock_wait : g_script.fail_lock_nowait) return kFail;
    if (!whole || surface->locked) return kFail;
    desc->lpSurface = g_memory.data();
    desc->lPitch = g_pitch;
    surface->locked = true;
    return DD_OK;
}

HRESULT IDirectDrawSurface_Unlock(LPDIRECTDRAWSURFACE surface, LPVOID memory) {
    FakeRecord(memory == nullptr ? "Unlock" : "Unlock(pointer)");
    // The memory argument is only recorded; an unlock without a lock fails.
    if (!surface->locked) return kFail;
    surface->locked = false;
    return DD_OK;
}

ULONG IDirectDrawSurface_Release(LPDIRECTDRAWSURFACE surface) {
    FakeRecord("Release(surface)");
    ++g_surface_releases;
    // Every call is counted, and the count after the decrement is returned.
    return static_cast<ULONG>(--surface->refs);
}
