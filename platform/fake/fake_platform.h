// The test double of the platform layer: the same Windows and DirectDraw calls as the SDL2
// layer, on an in-memory display. A test scripts which calls fail and what the display
// accepts, runs the program's code, and reads back the record of the calls made, the
// surface memory and the boxes shown.
#pragma once

#include <string>
#include <vector>

#include <windows.h>
#include <ddraw.h>

#include "box.h"

struct FakeScript {
    bool fail_create_window = false;
    bool fail_directdraw_create = false;
    bool fail_cooperative_level = false;
    bool refuse_24 = false;
    bool refuse_32 = false;
    bool fail_create_surface = false;
    bool fail_lock_nowait = false;  // the lock without DDLOCK_WAIT (the clear)
    bool fail_lock_wait = false;    // the lock with DDLOCK_WAIT (the frame)
    long extra_pitch = 0;           // bytes after each row's 640 pixels
    unsigned char fill = 0xA5;      // what the surface memory holds at creation
    std::vector<DWORD> ticks;       // successive GetTickCount results (then the last again)
    std::vector<UINT> waiting;      // messages queued for the window when it is shown
    bool close_when_shown = false;  // a close request from the desktop, queued when shown
    // Message boxes: what the display offers them, and the input while one is up.
    bool box_display = true;           // the video subsystem is running
    const char* box_driver = "x11";    // its driver
    bool box_font = true;              // an installed font has every character of the text
    std::vector<BoxEvent> box_input;   // taken by the boxes, in order, until one dismisses
};

struct FakeBox {
    std::string caption;
    std::string text;
    int cursor_count;  // the cursor's display count while the box was up
    BoxWay way;        // how the box reached the person
    int inputs_taken;  // of the script's box input, while this box was up
    bool dismissed;    // by input (a drawn box), or at once (the other ways)
};

// The text's measures in the double's imaginary face, and the box they give on its
// 640 x 480 screen.
BoxMetrics FakeBoxMetrics();
BoxLayout FakeBoxLayout();

// Starts a fresh run: every record cleared, the script in force, nothing created.
void FakeReset(const FakeScript& script);

// Adds an entry to the call record (the tests' own stand-ins use it too).
void FakeRecord(const std::string& entry);

// The calls made since FakeReset, one entry per call, for example "CreateWindowExA",
// "SetDisplayMode(640,480,24)", "Lock(DDLOCK_WAIT)", "WndProc(WM_DESTROY)".
const std::vector<std::string>& FakeCalls();

const std::vector<FakeBox>& FakeBoxes();
int FakeCursorCount();
int FakeShowCursorCalls();
int FakeSurfaceReleases();
int FakeDirectDrawReleases();
bool FakeFullScreen();            // the exclusive 640 x 480 mode is in force
int FakeBytesPerPixel();          // of the mode set, 0 before
std::vector<unsigned char>& FakeSurfaceMemory();
long FakeSurfacePitch();
