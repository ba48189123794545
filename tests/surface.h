// An in-memory surface for the sweep: a block of bytes with a row pitch, described to the
// sweep through g_ddsd and g_is24bpp exactly as a lock of the primary surface would.
#pragma once

#include <cstdint>
#include <vector>

#include "display_state.h"
#include "region.h"
#include "sweep.h"

struct TestSurface {
    std::vector<unsigned char> bytes;
    long pitch;
    int bytes_per_pixel;
};

inline TestSurface MakeSurface(int bytes_per_pixel, long pitch, unsigned char fill) {
    TestSurface s{std::vector<unsigned char>(static_cast<size_t>(pitch) * kScreenHeight, fill),
                  pitch, bytes_per_pixel};
    return s;
}

// Points the display state at the surface, as a frame lock does.
inline void LockForSweep(TestSurface& s) {
    g_ddsd = DDSURFACEDESC{};
    g_ddsd.lpSurface = s.bytes.data();
    g_ddsd.lPitch = static_cast<LONG>(s.pitch);
    g_is24bpp = s.bytes_per_pixel == 3 ? 1 : 0;
}

inline const unsigned char* PixelAt(const TestSurface& s, int column, int row) {
    return s.bytes.data() + row * s.pitch + column * s.bytes_per_pixel;
}

// The picture as a 32-bit screen shows it: 640 x 480 pixels, the first three bytes of
// each, drawn into a black screen with rows at exactly 640 pixels.
template <EscapeKernel Kernel>
std::vector<unsigned char> DrawPicture(const Region& r) {
    TestSurface s = MakeSurface(4, 4L * kScreenWidth, 0);
    LockForSweep(s);
    SweepRegion<Kernel>(r.x0, r.x1, r.y0, r.y1, kMaxIterations);
    std::vector<unsigned char> picture;
    picture.reserve(3u * kScreenWidth * kScreenHeight);
    for (size_t p = 0; p < s.bytes.size(); p += 4) {
        picture.insert(picture.end(), s.bytes.begin() + static_cast<long>(p),
                       s.bytes.begin() + static_cast<long>(p) + 3);
    }
    return picture;
}

// FNV-1a, 64 bits: enough to tell pictures apart in a test.
inline uint64_t PictureHash(const std::vector<unsigned char>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}
