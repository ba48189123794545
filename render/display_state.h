// The display state: what the display layer fills during set-up and at every frame lock,
// and what the region sweep reads while the lock is held. All zero at start.
#pragma once

#include <windows.h>
#include <ddraw.h>

extern LPDIRECTDRAW g_pDD;                 // the DirectDraw object, null until created
extern LPDIRECTDRAWSURFACE g_pDDSPrimary;  // the primary surface, null until created
extern DDSURFACEDESC g_ddsd;               // creation request, then each lock's output
extern HRESULT g_hr;                       // result of the latest set-up call or lock
extern int g_is24bpp;                      // 1: 3 bytes per pixel; 0: 4 bytes per pixel
