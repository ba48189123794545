// What the two halves of the SDL2 layer (the window side, sdl_user32.cpp, and the
// DirectDraw side, sdl_ddraw.cpp) share.
#pragma once

#include <string>

#include <SDL.h>

#include <windows.h>

struct PlatformWindow {
    SDL_Window* sdl;
    WNDPROC proc;
    bool alive;
};

// Starts SDL's video subsystem on first use. Returns false, with the reason recorded
// under step, when there is no display to use.
bool PlatformVideoUp(const char* step);

// The last failure of a step the program cannot continue without, and SDL's reason.
void PlatformRecordFailure(const std::string& step, const char* reason);
const std::string& PlatformLastFailure();

// Copies the primary surface to the screen, if there is one and it is not being written
// by another thread. Called from the event pump when the window needs repainting.
void PlatformRepaint();

// Ends the exclusive mode and SDL itself; the desktop's mode returns. Safe to call twice.
void PlatformShutDown();
