// Linux stand-in for the DirectDraw declarations that the benchmark programs use: the
// DirectDraw object and its primary surface, and the surface description with the fields
// the programs read and write, under the same names. The method calls have the
// Interface_Method(object, ...) form that the C interface of DirectDraw also offers, here
// as plain functions. The SDL2 layer (platform/sdl) and the test double (platform/fake)
// implement them.
#pragma once

#include <windows.h>

struct IDirectDraw;
struct IDirectDrawSurface;
struct IUnknown;
struct GUID;
struct RECT;
typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
typedef RECT* LPRECT;
typedef unsigned long ULONG;

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    LPVOID lpSurface;
    DDSCAPS ddsCaps;
};
typedef DDSURFACEDESC* LPDDSURFACEDESC;

#define DD_OK 0
#define DDSCL_FULLSCREEN 0x00000001L
#define DDSCL_EXCLUSIVE 0x00000010L
#define DDSD_CAPS 0x00000001L
#define DDSCAPS_PRIMARYSURFACE 0x00000200L
#define DDLOCK_WAIT 0x00000001L

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* dd, IUnknown* outer);

HRESULT IDirectDraw_SetCooperativeLevel(LPDIRECTDRAW dd, HWND window, DWORD flags);
HRESULT IDirectDraw_SetDisplayMode(LPDIRECTDRAW dd, DWORD width, DWORD height, DWORD bpp);
HRESULT IDirectDraw_CreateSurface(LPDIRECTDRAW dd, LPDDSURFACEDESC desc,
                                  LPDIRECTDRAWSURFACE* surface, IUnknown* outer);
ULONG IDirectDraw_Release(LPDIRECTDRAW dd);

HRESULT IDirectDrawSurface_Lock(LPDIRECTDRAWSURFACE surface, LPRECT rect, LPDDSURFACEDESC desc,
                                DWORD flags, HANDLE event);
HRESULT IDirectDrawSurface_Unlock(LPDIRECTDRAWSURFACE surface, LPVOID memory);
ULONG IDirectDrawSurface_Release(LPDIRECTDRAWSURFACE surface);
