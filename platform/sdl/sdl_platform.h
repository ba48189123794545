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

// Draws the picture of the primary surface into screen (the window's surface) as it is
// presented, without showing it yet. False, with nothing drawn, when there is no picture.
bool PlatformDrawPicture(SDL_Surface* screen);

// MessageBoxA's work (sdl_box.cpp), on the caption and text in UTF-8. Returns IDOK.
int PlatformMessageBox(PlatformWindow* window, const std::string& caption,
                       const std::string& text);

// Waits for the next event, as SDL_WaitEvent does, but by polling. While SDL_WaitEvent
// waits, every event it takes in sends a wake-up message to the window over a second X
// connection; when the window is destroyed right after, that message can reach the X
// server after the window is gone, and the X error that follows ends the program with
// exit code 1. Polling sends none. False when the video subsystem is down.
bool PlatformWaitEvent(SDL_Event* event);

// The program's name, for the lines it writes on standard error.
void PlatformSetProgramName(const char* name);
const char* PlatformProgramName();

// Ends the exclusive mode and SDL itself; the desktop's mode returns. Safe to call twice.
void PlatformShutDown();
