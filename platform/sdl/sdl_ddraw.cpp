// The DirectDraw side of the SDL2 layer: exclusive full screen on the program's window,
// the display mode, and a primary surface whose memory the program writes directly.
//
// The primary surface is a block of memory in the layout the program expects of display
// memory (3 bytes per pixel, or 4 with the fourth unused; first byte blue). What is in it
// reaches the screen by copying it into the window: at every unlock, whenever the window
// is exposed, and, while the surface is locked, from a presenting thread every
// kPresentIntervalMs milliseconds, so the user watches the picture appear. That thread is
// the only one touching SDL while the lock is held; the program makes no SDL call until
// it unlocks, and the unlock stops the thread before returning.
//
// While the lock is held the sweep writes the surface with plain stores and the
// presenting thread reads it: the one read that overlaps those writes is
// CopyPictureInProgress, which copies the surface into a snapshot of the thread's own.
// It is a data race in the C++ sense, kept on purpose and harmless: the sweep's hot loop
// stays as it is (no atomics, no lock per pixel), the copy only ever shows a picture on
// the way to the screen, a pixel caught while being written shows at worst some of its
// old and some of its new bytes for one presentation, and the final picture is presented
// after the unlock has joined the thread, which orders every write of the sweep before
// that last copy. In a ThreadSanitizer build that function, and nothing else, tells the
// race detector to pass over its reads; every other access stays checked.
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <ddraw.h>

#include "sdl_platform.h"

#if !defined(BENCH_PRESENT_INTERVAL_MS)
#define BENCH_PRESENT_INTERVAL_MS 100
#endif

namespace {

constexpr int kPresentIntervalMs = BENCH_PRESENT_INTERVAL_MS;

// Failure codes of this layer (non-zero, in DirectDraw's facility).
constexpr HRESULT kErrGeneric = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kErrInvalidParams = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kErrNoExclusiveMode = static_cast<HRESULT>(0x887600E1u);
constexpr HRESULT kErrUnsupportedMode = static_cast<HRESULT>(0x8876024Eu);
constexpr HRESULT kErrSurfaceBusy = static_cast<HRESULT>(0x887601AEu);
constexpr HRESULT kErrNotLocked = static_cast<HRESULT>(0x887602A0u);

}  // namespace

struct IDirectDraw {
    ULONG refs;
    HWND window;        // set by SetCooperativeLevel
    int width, height;  // of the mode, 0 until one is set
    int bytes_per_pixel;
};

struct IDirectDrawSurface {
    ULONG refs;
    IDirectDraw* owner;
    SDL_Surface* memory;
    bool locked;
};

namespace {

IDirectDraw* g_dd;               // the one DirectDraw object, while it exists
IDirectDrawSurface* g_primary;   // its primary surface, while it exists

std::thread g_presenter;
std::mutex g_present_mutex;
std::condition_variable g_present_wake;
bool g_present_stop;

// Draws a picture of the primary surface's size into screen, the window's surface, as the
// window really is at this moment. Where the window has the picture's size (the display
// is in a 640 x 480 mode) the copy is one to one. Otherwise the mode did not take effect
// or the display has none (the window still has the desktop's size: a display without
// that mode, a compositor that lists the mode but neither switches nor scales, a window
// manager that sized the window to the whole screen): the picture is scaled to the
// largest 4:3 rectangle in the middle of the screen, never left in a corner.
void DrawPicture(SDL_Surface* picture, SDL_Surface* screen) {
    if (screen->w != picture->w || screen->h != picture->h) {
        SDL_Rect dst;
        dst.w = screen->w;
        dst.h = screen->w * picture->h / picture->w;
        if (dst.h > screen->h) {
            dst.h = screen->h;
            dst.w = screen->h * picture->w / picture->h;
        }
        dst.x = (screen->w - dst.w) / 2;
        dst.y = (screen->h - dst.h) / 2;
        SDL_BlitScaled(picture, nullptr, screen, &dst);
    } else {
        SDL_BlitSurface(picture, nullptr, screen, nullptr);
    }
}

// Copies the primary surface into the window and shows it.
void Present(IDirectDrawSurface* s, SDL_Surface* picture) {
    SDL_Window* sdl = s->owner->window->sdl;
    SDL_Surface* screen = SDL_GetWindowSurface(sdl);
    if (screen == nullptr) return;
    DrawPicture(picture, screen);
    SDL_UpdateWindowSurface(sdl);
}

SDL_Surface* g_snapshot;  // the presenting thread's copy of the surface being drawn

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's run-time interface: the calling thread's reads (and the writes it
// makes meanwhile, here only into its own snapshot) are not checked between the two.
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

// The presenting thread's one read of the surface while the sweep writes it (see the top
// of this file for why it is safe). The race detector is told to pass over it here, in
// the function itself, rather than by a suppression file: a suppression is matched anew
// at every racing access, which made a checked run take minutes instead of seconds.
void CopyPictureInProgress(const SDL_Surface* from, SDL_Surface* to) {
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
    std::memcpy(to->pixels, from->pixels, static_cast<size_t>(from->pitch) * static_cast<size_t>(from->h));
#if defined(__SANITIZE_THREAD__)
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

void PresentWhileLocked(IDirectDrawSurface* s) {
    std::unique_lock<std::mutex> lock(g_present_mutex);
    while (!g_present_wake.wait_for(lock, std::chrono::milliseconds(kPresentIntervalMs),
                                    [] { return g_present_stop; })) {
        CopyPictureInProgress(s->memory, g_snapshot);
        Present(s, g_snapshot);
    }
}

void StartPresenting(IDirectDrawSurface* s) {
    if (kPresentIntervalMs <= 0) return;
    SDL_GetWindowSurface(s->owner->window->sdl);  // made here, on the program's thread
    if (g_snapshot == nullptr) {
        g_snapshot = SDL_CreateRGBSurfaceWithFormat(0, s->memory->w, s->memory->h,
                                                    s->memory->format->BitsPerPixel,
                                                    s->memory->format->format);
        if (g_snapshot == nullptr || g_snapshot->pitch != s->memory->pitch) {
            SDL_FreeSurface(g_snapshot);
            g_snapshot = nullptr;
            return;  // the picture then shows at the unlock only
        }
    }
    g_present_stop = false;
    g_presenter = std::thread(PresentWhileLocked, s);
}

void StopPresenting() {
    if (!g_presenter.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(g_present_mutex);
        g_present_stop = true;
    }
    g_present_wake.notify_one();
    g_presenter.join();
}

HRESULT Fail(const char* step, HRESULT code, const char* reason) {
    PlatformRecordFailure(step, reason);
    return code;
}

// Finds a display mode of width x height at the given bytes per pixel.
bool FindMode(int width, int height, int bytes_per_pixel, SDL_DisplayMode* found) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w == width && m.h == height &&
            static_cast<int>(SDL_BYTESPERPIXEL(m.format)) == bytes_per_pixel) {
            *found = m;
            return true;
        }
    }
    return false;
}

std::string g_mode_refusals;  // why the depths tried so far were refused

}  // namespace

namespace {

bool PictureShown() {
    return g_primary != nullptr && !g_primary->locked && g_primary->owner->window != nullptr &&
           g_primary->owner->window->alive;
}

}  // namespace

void PlatformRepaint() {
    if (PictureShown()) Present(g_primary, g_primary->memory);
}

bool PlatformDrawPicture(SDL_Surface* screen) {
    if (!PictureShown()) return false;
    DrawPicture(g_primary->memory, screen);
    return true;
}

void PlatformShutDown() {
    StopPresenting();
    SDL_FreeSurface(g_snapshot);
    g_snapshot = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* dd, IUnknown* outer) {
    const char* step = "DirectDrawCreate";
    if (dd == nullptr || outer != nullptr || driver != nullptr) {
        return Fail(step, kErrInvalidParams, "only the default display driver is provided");
    }
    if (g_dd != nullptr) return Fail(step, kErrGeneric, "the display is already in use");
    if (!PlatformVideoUp(step)) return kErrGeneric;
    g_dd = new IDirectDraw{1, nullptr, 0, 0, 0};
    *dd = g_dd;
    return DD_OK;
}

HRESULT IDirectDraw_SetCooperativeLevel(LPDIRECTDRAW dd, HWND window, DWORD flags) {
    const char* step = "SetCooperativeLevel";
    if (dd == nullptr || window == nullptr || !window->alive) {
        return Fail(step, kErrInvalidParams, "no window");
    }
    if (flags != (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
        return Fail(step, kErrInvalidParams, "only exclusive full screen is provided");
    }
    dd->window = window;
    return DD_OK;
}

// Accepts a depth only where the display presents it: a mode of that size with 3 (or 4)
// bytes per pixel. Displays of today offer 4 only, so 24 bits is refused there. Without a
// mode of that size the desktop's own mode is kept and the picture scaled.
//
// On Wayland no program can change the output's mode: SDL lists 640 x 480 but only makes
// the window that small and has the compositor scale it, and the box drawn into it with
// it. There the layer keeps the window at the output's own size and scales the picture
// itself, so that the box is drawn at the output's resolution.
HRESULT IDirectDraw_SetDisplayMode(LPDIRECTDRAW dd, DWORD width, DWORD height, DWORD bpp) {
    const std::string step = "SetDisplayMode " + std::to_string(width) + " x " +
                             std::to_string(height) + " x " + std::to_string(bpp);
    if (dd == nullptr) return Fail(step.c_str(), kErrInvalidParams, "no DirectDraw object");
    if (dd->window == nullptr || !dd->window->alive) {
        return Fail(step.c_str(), kErrNoExclusiveMode, "no exclusive full-screen window");
    }
    auto refuse = [&](const char* reason) {
        g_mode_refusals += (g_mode_refusals.empty() ? "" : "; ") + std::to_string(bpp) +
                           " bits: " + reason;
        return Fail("display mode 640 x 480", kErrUnsupportedMode, g_mode_refusals.c_str());
    };
    if (bpp != 24 && bpp != 32) return refuse("only 24 and 32 bits per pixel are provided");
    const int bytes = static_cast<int>(bpp) / 8;
    SDL_Window* sdl = dd->window->sdl;

    SDL_DisplayMode mode;
    SDL_DisplayMode desktop;
    const bool modes_switch = std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") != 0;
    if (modes_switch && FindMode(static_cast<int>(width), static_cast<int>(height), bytes, &mode)) {
        // The window was made to cover the desktop. Where no window manager fits it to the
        // new mode, it would keep the desktop's size, and SDL, drawing for a window of the
        // mode's size, would put the picture partly off the screen (at its bottom, with a
        // texture framebuffer). So the window takes the mode's size first, out of the
        // desktop's full-screen state, in which SDL only records a new size for later.
        if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(sdl, 0);
        SDL_SetWindowSize(sdl, mode.w, mode.h);
        if (SDL_SetWindowDisplayMode(sdl, &mode) != 0 ||
            SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) {
            return refuse(SDL_GetError());
        }
    } else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 &&
               static_cast<int>(SDL_BYTESPERPIXEL(desktop.format)) == bytes) {
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return refuse(SDL_GetError());
        }
    } else {
        return refuse(bytes == 3 ? "the display has no mode with 3 bytes per pixel"
                                 : "the display has no mode with 4 bytes per pixel");
    }
    dd->width = static_cast<int>(width);
    dd->height = static_cast<int>(height);
    dd->bytes_per_pixel = bytes;
    return DD_OK;
}

HRESULT IDirectDraw_CreateSurface(LPDIRECTDRAW dd, LPDDSURFACEDESC desc,
                                  LPDIRECTDRAWSURFACE* surface, IUnknown* outer) {
    const char* step = "CreateSurface";
    if (dd == nullptr || desc == nullptr || surface == nullptr || outer != nullptr ||
        desc->dwSize != sizeof(DDSURFACEDESC) || !(desc->dwFlags & DDSD_CAPS) ||
        desc->ddsCaps.dwCaps != DDSCAPS_PRIMARYSURFACE) {
        return Fail(step, kErrInvalidParams, "only a primary surface is provided");
    }
    if (dd->width == 0) return Fail(step, kErrNoExclusiveMode, "no display mode set");
    if (g_primary != nullptr) return Fail(step, kErrGeneric, "the primary surface exists");
    // Memory order blue, green, red (and one unused byte at 32 bits).
    const Uint32 format = dd->bytes_per_pixel == 3 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB888;
    SDL_Surface* memory = SDL_CreateRGBSurfaceWithFormat(0, dd->width, dd->height,
                                                         dd->bytes_per_pixel * 8, format);
    if (memory == nullptr) return Fail(step, kErrGeneric, SDL_GetError());
    g_primary = new IDirectDrawSurface{1, dd, memory, false};
    ++dd->refs;  // a surface keeps its DirectDraw object
    *surface = g_primary;
    return DD_OK;
}

ULONG IDirectDraw_Release(LPDIRECTDRAW dd) {
    if (dd == nullptr || dd->refs == 0) return 0;
    if (--dd->refs > 0) return dd->refs;
    // The last reference: the exclusive mode ends and the desktop's mode returns.
    if (dd->window != nullptr && dd->window->alive) SDL_SetWindowFullscreen(dd->window->sdl, 0);
    if (g_dd == dd) g_dd = nullptr;
    delete dd;
    return 0;
}

HRESULT IDirectDrawSurface_Lock(LPDIRECTDRAWSURFACE surface, LPRECT rect, LPDDSURFACEDESC desc,
                                DWORD flags, HANDLE event) {
    const char* step = (flags & DDLOCK_WAIT) ? "frame lock" : "surface lock";
    if (surface == nullptr || desc == nullptr || rect != nullptr || event != nullptr ||
        desc->dwSize != sizeof(DDSURFACEDESC)) {
        return Fail(step, kErrInvalidParams, "only the whole surface can be locked");
    }
    // One thread: a surface that is locked stays locked however long one waits.
    if (surface->locked) return Fail(step, kErrSurfaceBusy, "the surface is already locked");
    if (surface->owner->window == nullptr || !surface->owner->window->alive) {
        return Fail(step, kErrGeneric, "the window is gone");
    }
    desc->dwWidth = static_cast<DWORD>(surface->memory->w);
    desc->dwHeight = static_cast<DWORD>(surface->memory->h);
    desc->lPitch = surface->memory->pitch;
    desc->lpSurface = surface->memory->pixels;
    surface->locked = true;
    StartPresenting(surface);
    return DD_OK;
}

HRESULT IDirectDrawSurface_Unlock(LPDIRECTDRAWSURFACE surface, LPVOID) {
    if (surface == nullptr || !surface->locked) return kErrNotLocked;
    StopPresenting();
    surface->locked = false;
    PlatformRepaint();
    return DD_OK;
}

ULONG IDirectDrawSurface_Release(LPDIRECTDRAWSURFACE surface) {
    if (surface == nullptr || surface->refs == 0) return 0;
    if (--surface->refs > 0) return surface->refs;
    if (surface->locked) StopPresenting();
    SDL_FreeSurface(surface->memory);
    IDirectDraw* owner = surface->owner;
    if (g_primary == surface) g_primary = nullptr;
    delete surface;
    IDirectDraw_Release(owner);
    return 0;
}
