// The window side of the SDL2 layer: one full-screen window per registered class, a
// message queue fed from SDL's events, the cursor's display count, message boxes and the
// tick counter.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include <iconv.h>

#include "sdl_platform.h"

struct PlatformCursor {
    int unused;
};

namespace {

// Messages the layer posts for SDL's window events; the program leaves them all to
// DefWindowProcA.
constexpr UINT kWmActivate = 0x0006;
constexpr UINT kWmSetFocus = 0x0007;
constexpr UINT kWmKillFocus = 0x0008;
constexpr UINT kWmPaint = 0x000F;
constexpr UINT kWmKeyDown = 0x0100;
constexpr UINT kWmKeyUp = 0x0101;

struct WindowClass {
    std::string name;
    WNDPROC proc;
};

std::vector<WindowClass> g_classes;
PlatformWindow g_windows[4];
int g_window_count;
std::deque<MSG> g_queue;
bool g_quit_posted;
int g_quit_code;
int g_cursor_count;  // the cursor shows while this is 0 or more
PlatformCursor g_arrow;
std::string g_failure;

// Converts the program's code page 932 text to UTF-8 for SDL.
std::string Utf8FromCp932(const char* text) {
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (const char* p = text; *p; ++p) out += (*p & 0x80) ? '?' : *p;
        return out;
    }
    std::vector<char> in(text, text + std::strlen(text));
    std::vector<char> buffer(in.size() * 3 + 1);
    char* src = in.data();
    size_t src_left = in.size();
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    while (src_left > 0 && iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) {
        // A byte that is not code page 932: show it as '?' and go on.
        *dst++ = '?';
        --dst_left;
        ++src;
        --src_left;
    }
    iconv_close(cd);
    out.assign(buffer.data(), dst);
    return out;
}

PlatformWindow* WindowOf(SDL_Window* sdl) {
    for (int i = 0; i < g_window_count; ++i) {
        if (g_windows[i].alive && g_windows[i].sdl == sdl) return &g_windows[i];
    }
    return nullptr;
}

void Post(PlatformWindow* window, UINT message, WPARAM wparam) {
    if (window != nullptr) g_queue.push_back(MSG{window, message, wparam, 0});
}

// Turns SDL's events into window messages. A close request from the desktop, and the
// interrupt and terminate signals that SDL reports as a quit, become WM_CLOSE.
void Translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            for (int i = 0; i < g_window_count; ++i) {
                if (g_windows[i].alive) Post(&g_windows[i], WM_CLOSE, 0);
            }
            break;
        case SDL_WINDOWEVENT: {
            PlatformWindow* w = WindowOf(SDL_GetWindowFromID(e.window.windowID));
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Post(w, WM_CLOSE, 0); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    PlatformRepaint();
                    Post(w, kWmPaint, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    Post(w, kWmActivate, 1);
                    Post(w, kWmSetFocus, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    Post(w, kWmActivate, 0);
                    Post(w, kWmKillFocus, 0);
                    break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Post(WindowOf(SDL_GetWindowFromID(e.key.windowID)),
                 e.type == SDL_KEYDOWN ? kWmKeyDown : kWmKeyUp,
                 static_cast<WPARAM>(e.key.keysym.sym));
            break;
        default: break;
    }
}

void Pump() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
}

// WM_QUIT comes when nothing else is waiting.
bool TakeNext(LPMSG msg, bool remove) {
    if (!g_queue.empty()) {
        *msg = g_queue.front();
        if (remove) g_queue.pop_front();
        return true;
    }
    if (g_quit_posted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0};
        if (remove) g_quit_posted = false;
        return true;
    }
    return false;
}

}  // namespace

bool PlatformVideoUp(const char* step) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // The full-screen picture stays when the focus goes elsewhere.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // On Wayland, SDL would load libdecor to draw window decorations where the compositor
    // draws none, and libdecor reports on standard error when it finds no plugin. The
    // window is full screen and has no decorations to draw.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    // SDL falls back to its offscreen driver when there is no display; unless the user
    // asked for a driver by name, only a real display will do. Wayland is left out where
    // no Wayland session is announced, as its client library complains on stderr.
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
        std::string drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
            if (name == "wayland" && !wayland) continue;
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        PlatformRecordFailure(step, (std::string("no display: ") + SDL_GetError()).c_str());
        return false;
    }
    // On X11 the window's pixels go to the server through X's own (shared-memory) images
    // rather than through OpenGL: a copy is all the picture and the box need, and without
    // a graphics processor OpenGL is a software renderer whose threads would compete with
    // the render for the processor. Other drivers have no such path and keep SDL's choice.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return true;
}

void PlatformRecordFailure(const std::string& step, const char* reason) {
    g_failure = step + ": " + reason;
}

const std::string& PlatformLastFailure() {
    return g_failure;
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
    for (const WindowClass& c : g_classes) {
        if (c.name == wc->lpszClassName) return 0;  // already registered
    }
    g_classes.push_back(WindowClass{wc->lpszClassName, wc->lpfnWndProc});
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

// The programs carry no resources: no icon is found in their module.
HICON LoadIconA(HINSTANCE, LPCSTR) {
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    return instance == nullptr && name == IDC_ARROW ? &g_arrow : nullptr;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    if (!PlatformVideoUp("display")) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x,
                     int y, int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
    const WindowClass* cls = nullptr;
    for (const WindowClass& c : g_classes) {
        if (class_name != nullptr && c.name == class_name) cls = &c;
    }
    if (cls == nullptr) {
        PlatformRecordFailure("window creation", "the window class is not registered");
        return nullptr;
    }
    if (!(style & WS_POPUP)) {
        PlatformRecordFailure("window creation", "only borderless pop-up windows are provided");
        return nullptr;
    }
    if (g_window_count == static_cast<int>(sizeof(g_windows) / sizeof(g_windows[0]))) {
        PlatformRecordFailure("window creation", "too many windows");
        return nullptr;
    }
    if (!PlatformVideoUp("window creation")) return nullptr;

    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    if (ex_style & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A window made to cover the screen asks the desktop for its full-screen state: on a
    // Wayland compositor, and on X11 under a window manager, a borderless window of the
    // screen's size is otherwise placed like any other window, below a panel or off
    // the screen's edge.
    SDL_DisplayMode desktop;
    if (x == 0 && y == 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && width == desktop.w &&
        height == desktop.h) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const std::string title = Utf8FromCp932(window_name != nullptr ? window_name : "");
    SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (sdl == nullptr) {
        PlatformRecordFailure("window creation", SDL_GetError());
        return nullptr;
    }
    PlatformWindow* w = &g_windows[g_window_count++];
    *w = PlatformWindow{sdl, cls->proc, true};
    return w;
}

BOOL ShowWindow(HWND window, int) {
    if (window == nullptr || !window->alive) return FALSE;
    SDL_ShowWindow(window->sdl);
    return FALSE;  // it was hidden before
}

BOOL UpdateWindow(HWND window) {
    if (window == nullptr || !window->alive) return FALSE;
    PlatformRepaint();
    return TRUE;
}

HWND SetFocus(HWND window) {
    if (window == nullptr || !window->alive) return nullptr;
    SDL_RaiseWindow(window->sdl);
    return nullptr;
}

int ShowCursor(BOOL show) {
    g_cursor_count += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(g_cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursor_count;
}

// A modal box over the window (sdl_box.cpp), on the texts converted to UTF-8.
int MessageBoxA(HWND window, LPCSTR text, LPCSTR caption, UINT) {
    return PlatformMessageBox(window, Utf8FromCp932(caption != nullptr ? caption : ""),
                              Utf8FromCp932(text != nullptr ? text : ""));
}

BOOL DestroyWindow(HWND window) {
    if (window == nullptr || !window->alive) return FALSE;
    window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    window->alive = false;
    for (auto it = g_queue.begin(); it != g_queue.end();) {
        it = it->hwnd == window ? g_queue.erase(it) : it + 1;
    }
    return TRUE;
}

bool PlatformWaitEvent(SDL_Event* event) {
    // Every 5 ms: a box or an idle message loop takes no measurable processor time.
    while (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_PollEvent(event)) return true;
        SDL_Delay(5);
    }
    return false;
}

BOOL PeekMessageA(LPMSG msg, HWND, UINT, UINT, UINT remove) {
    Pump();
    return TakeNext(msg, remove != PM_NOREMOVE) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND, UINT, UINT) {
    Pump();
    while (!TakeNext(msg, true)) {
        SDL_Event e;
        if (!PlatformWaitEvent(&e)) return -1;
        Translate(e);
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr || !msg->hwnd->alive) return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

void PostQuitMessage(int exit_code) {
    g_quit_posted = true;
    g_quit_code = exit_code;
}

DWORD GetTickCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                        static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}
