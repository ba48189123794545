/*
 * Drives DirectDraw for one full-screen window. DisplaySetUp must succeed before FillScreen or
 * DisplayLockFrame, because both lock g_pDDSPrimary. DisplayLockFrame's g_ddsd output serves the
 * sweep until DisplayUnlockFrame. The g_is24bpp choice from set-up fixes the pixel stride, 3 or 4
 * bytes, for every writer.
 */
#include "display.h"

#include <cstring>

#include "display_state.h"
#include "region.h"

#if defined(_WIN32)
// dwSize is set from this size, so the struct must keep the first-version layout.
static_assert(sizeof(DDSURFACEDESC) == 108, "the first-version surface description");
#endif

int DisplaySetUp(HWND window) {
    g_hr = DirectDrawCreate(NULL, &g_pDD, NULL);
    if (g_hr != DD_OK) return 0;

    g_hr = IDirectDraw_SetCooperativeLevel(g_pDD, window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    if (g_hr != DD_OK) return 0;

    // 24 bits first; 32 only when the display refuses 24.
    g_is24bpp = 1;
    g_hr = IDirectDraw_SetDisplayMode(g_pDD, kScreenWidth, kScreenHeight, 24);
    if (g_hr != DD_OK) {
        // Cleared before the retry, so the clear and the sweep step 4 bytes per pixel in 32-bit
        // mode.
        g_is24bpp = 0;
        g_hr = IDirectDraw_SetDisplayMode(g_pDD, kScreenWidth, kScreenHeight, 32);
        if (g_hr != DD_OK) return 0;
    }

    std::memset(&g_ddsd, 0, sizeof(g_ddsd));
    g_ddsd.dwSize = sizeof(g_ddsd);
    g_ddsd.dwFlags = DDSD_CAPS;
    g_ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    g_hr = IDirectDraw_CreateSurface(g_pDD, &g_ddsd, &g_pDDSPrimary, NULL);
    if (g_hr != DD_OK) return 0;

    return FillScreen(0, 0, 0);
}

int FillScreen(int b0, int b1, int b2) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (IDirectDrawSurface_Lock(g_pDDSPrimary, NULL, &desc, 0, NULL) != DD_OK) return 0;

    const int bytes_per_pixel = g_is24bpp ? 3 : 4;
    for (int row = 0; row < kScreenHeight; ++row) {
        // Each row starts at its own pitch offset, since lPitch may exceed 640 times the bytes per
        // pixel.
        unsigned char* p = static_cast<unsigned char*>(desc.lpSurface) + row * desc.lPitch;
        for (int column = 0; column < kScreenWidth; ++column) {
            p[0] = static_cast<unsigned char>(b0);
            p[1] = static_cast<unsigned char>(b1);
            p[2] = static_cast<unsigned char>(b2);
            p += bytes_per_pixel;
        }
    }
    IDirectDrawSurface_Unlock(g_pDDSPrimary, NULL);
    return 1;
}

int DisplayLockFrame() {
    std::memset(&g_ddsd, 0, sizeof(g_ddsd));
    g_ddsd.dwSize = sizeof(g_ddsd);
    g_hr = IDirectDrawSurface_Lock(g_pDDSPrimary, NULL, &g_ddsd, DDLOCK_WAIT, NULL);
    return g_hr == DD_OK ? 1 : 0;
}

void DisplayUnlockFrame() {
    IDirectDrawSurface_Unlock(g_pDDSPrimary, NULL);
}

void DisplayRelease() {
    // The surface is released only inside this check, because it can exist only after the
    // DirectDraw object.
    if (g_pDD != NULL) {
        if (g_pDDSPrimary != NULL) IDirectDrawSurface_Release(g_pDDSPrimary);
        IDirectDraw_Release(g_pDD);
    }
}
