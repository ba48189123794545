// What the SDL2 layer asks of an X window manager directly, where SDL has no call for it.
// Kept apart from sdl_platform.h: Xlib's names must not meet the Windows declarations.
#pragma once

#include <SDL.h>

// Asks the window manager once more to show the window in the full-screen state, as a
// program does by a _NET_WM_STATE message to the root window. A window manager that has
// the window full screen already changes nothing. False, with nothing sent, where the
// window is not an X window.
bool PlatformAskFullScreenAgain(SDL_Window* sdl);
