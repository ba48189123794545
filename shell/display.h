// The display layer: exclusive full-screen 640 x 480 through DirectDraw, the clear, the
// frame lock under which the region sweep writes, and the release at window destruction.
// It is the only writer of the display state (display_state.h).
#pragma once

#include <windows.h>
#include <ddraw.h>

// Set-up steps 1 to 5, in order: create the DirectDraw object, take exclusive full-screen
// cooperation for the window, set 640 x 480 x 24 or else x 32, create the primary
// surface, clear it to black. Stops at the first step that fails. Returns 1 when all
// succeeded, 0 otherwise.
int DisplaySetUp(HWND window);

// Writes b0, b1, b2 (low bytes) into the first three bytes of every pixel of the 640 x 480
// area, row by row at the surface's pitch. Leaves g_ddsd untouched. Returns 1, or 0 when
// the surface cannot be locked.
int FillScreen(int b0, int b1, int b2);

// Locks the whole primary surface for the render, waiting while it is busy; g_ddsd then
// holds the surface's first byte and row pitch. Returns 1 on success, 0 on failure.
int DisplayLockFrame();
void DisplayUnlockFrame();

// Releases the primary surface and then the DirectDraw object, each only if it exists;
// releasing the DirectDraw object ends the exclusive mode. The pointers keep their values.
void DisplayRelease();
