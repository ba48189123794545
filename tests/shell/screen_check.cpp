// Compares an X screenshot (xwd's format) with the reference picture of a kernel and a
// region, as the portable forms and models draw it.
//   shell_screen_check KERNEL REGION full SHOT [X Y W H]
//       every pixel outside the rectangle X, Y, W, H (the message box) must match
//   shell_screen_check KERNEL REGION partial SHOT...
//       at least one shot shows a render in progress: part of the picture is there and
//       part is still black
// KERNEL: x87a, x87b, 3dnow-scalar, 3dnow-packed; REGION: detail, whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "surface.h"
#include "x87_control.h"

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB per pixel
};

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int Shift(uint32_t mask) {
    int s = 0;
    while (mask != 0 && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

bool ReadXwd(const char* path, Shot* shot) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (f.size() < 100) return false;
    uint32_t h[25];
    for (int i = 0; i < 25; ++i) h[i] = Be32(&f[static_cast<size_t>(4 * i)]);
    const uint32_t header_size = h[0], byte_order = h[7], bits_per_pixel = h[11];
    const uint32_t bytes_per_line = h[12], red = h[14], green = h[15], blue = h[16];
    const uint32_t ncolors = h[19];
    shot->width = static_cast<int>(h[4]);
    // xwd stores 4 bytes per pixel, or 3 when windows of several visuals are on screen.
    if (bits_per_pixel != 24 && bits_per_pixel != 32) return false;
    const size_t bytes = bits_per_pixel / 8;
    if (shot->width <= 0 || bytes_per_line < bytes * static_cast<uint32_t>(shot->width)) return false;
    shot->height = static_cast<int>(h[5]);
    const size_t start = header_size + 12u * ncolors;
    if (f.size() < start + static_cast<size_t>(bytes_per_line) * static_cast<size_t>(shot->height)) return false;
    shot->rgb.resize(static_cast<size_t>(shot->width) * static_cast<size_t>(shot->height));
    for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
            const unsigned char* p = &f[start + static_cast<size_t>(y) * bytes_per_line + bytes * static_cast<size_t>(x)];
            uint32_t v = 0;
            for (size_t b = 0; b < bytes; ++b) {
                v |= uint32_t{p[byte_order == 0 ? b : bytes - 1 - b]} << (8 * b);
            }
            const uint32_t r = (v & red) >> Shift(red), g = (v & green) >> Shift(green),
                           b = (v & blue) >> Shift(blue);
            shot->rgb[static_cast<size_t>(y * shot->width + x)] = (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

std::vector<unsigned char> Reference(const std::string& kernel, const Region& r) {
    if (kernel == "x87a") return DrawPicture<KernelX87APortable>(r);
    if (kernel == "x87b") return DrawPicture<KernelX87BPortable>(r);
    if (kernel == "3dnow-scalar") return DrawPicture<Kernel3DNowScalarModel>(r);
    return DrawPicture<Kernel3DNowPackedModel>(r);
}

}  // namespace

namespace {

struct Counts {
    long compared = 0, matching = 0, drawn = 0, pending = 0, wrong = 0;
};

// Compares every pixel outside the rectangle bx, by, bw, bh.
Counts Compare(const Shot& shot, const std::vector<unsigned char>& picture, int bx, int by,
               int bw, int bh) {
    Counts c;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (x >= bx && x < bx + bw && y >= by && y < by + bh) continue;
            const unsigned char* p = &picture[3u * static_cast<size_t>(y * kScreenWidth + x)];
            // Memory order blue, green, red.
            const uint32_t want = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            const uint32_t got = shot.rgb[static_cast<size_t>(y * kScreenWidth + x)];
            ++c.compared;
            if (got == want) {
                ++c.matching;
                if (want != 0) ++c.drawn;
            } else if (got == 0) {
                ++c.pending;
            } else if (++c.wrong <= 5) {
                std::printf("pixel %d,%d: screen %06X, picture %06X\n", x, y,
                            static_cast<unsigned>(got), static_cast<unsigned>(want));
            }
        }
    }
    std::printf("%ld pixels compared: %ld match (%ld of them not black), %ld still black, "
                "%ld differ\n", c.compared, c.matching, c.drawn, c.pending, c.wrong);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s KERNEL REGION full SHOT [X Y W H]\n"
                     "       %s KERNEL REGION partial SHOT...\n", argv[0], argv[0]);
        return 2;
    }
    const std::string region_name = argv[2];
    const std::vector<unsigned char> picture =
        Reference(argv[1], region_name == "detail" ? kRegionDetail : kRegionWhole);
    const bool full = std::strcmp(argv[3], "full") == 0;
    const int last = full ? 4 : argc - 1;
    int in_progress = 0;
    for (int i = 4; i <= last; ++i) {
        Shot shot;
        if (!ReadXwd(argv[i], &shot) || shot.width != kScreenWidth || shot.height != kScreenHeight) {
            std::fprintf(stderr, "%s: not a 640 x 480 screenshot at 24 or 32 bits per pixel\n", argv[i]);
            return 2;
        }
        std::printf("%s: ", argv[i]);
        if (full) {
            const int bx = argc >= 9 ? std::atoi(argv[5]) : 0, by = argc >= 9 ? std::atoi(argv[6]) : 0;
            const int bw = argc >= 9 ? std::atoi(argv[7]) : 0, bh = argc >= 9 ? std::atoi(argv[8]) : 0;
            const Counts c = Compare(shot, picture, bx, by, bw, bh);
            return c.matching == c.compared ? 0 : 1;
        }
        // In progress: some of the picture is on screen and some not yet; a pixel being
        // written at the moment of the copy may show only some of its bytes.
        const Counts c = Compare(shot, picture, 0, 0, 0, 0);
        in_progress += c.drawn > 0 && c.pending > 0 && c.wrong <= 4;
    }
    std::printf("%d of %d screenshots show the picture in progress\n", in_progress, last - 3);
    return in_progress > 0 ? 0 : 1;
}
