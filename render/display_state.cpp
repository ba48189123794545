/*
 * Storage for the display state, zero as globals until set-up fills it.
 */
#include "display_state.h"

LPDIRECTDRAW g_pDD;
LPDIRECTDRAWSURFACE g_pDDSPrimary;
DDSURFACEDESC g_ddsd;
HRESULT g_hr;
int g_is24bpp;
