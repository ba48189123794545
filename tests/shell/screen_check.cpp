// Compares an X screenshot (xwd's format) with the reference picture of a kernel and a
// region, as the portable forms and models draw it, and finds text in it.
//   shell_screen_check KERNEL REGION full SHOT [X Y W H]
//       every pixel outside the rectangle X, Y, W, H (the message box) must match
//   shell_screen_check KERNEL REGION held N SHOT
//       the render held after its first N pixels (in the sweep's order: columns left to
//       right, each top to bottom): those show the picture, every later pixel is black
//   shell_screen_check KERNEL REGION box SHOT
//       the pixels that differ from the picture (KERNEL black: from a black screen) form
//       one rectangle centred on the screen, smaller than a quarter of it; prints
//       "X Y W H", so everything outside that box matches
//   shell_screen_check KERNEL REGION scaled SHOT [X Y W H]
//       as box, on a screenshot of any size: the picture scaled as the programs scale it
//       where the window is not 640 x 480 (SDL_BlitScaled into the largest 4:3 rectangle
//       in the middle, black around it) is compared with every pixel of the screen but
//       those of the rectangle X, Y, W, H (where the pointer is drawn into the picture)
//   shell_screen_check text SHOT FONT INDEX SIZE FG BG STRING
//       STRING, drawn by SDL_ttf in that face and pixel size, anti-aliased in colour FG
//       on BG (RRGGBB), is on the screen pixel for pixel; prints "X Y W H" of its ink
//   shell_screen_check layout WIDTH HEIGHT FONT INDEX SIZE CAPTION TEXT
//       prints "X Y W H" of the box that the box's own layout gives for CAPTION and TEXT
//       (lines split at line feeds) in that face, on a screen of WIDTH x HEIGHT: where
//       the box must be, whatever the screen shows
//   shell_screen_check result SHOT FONT INDEX SIZE
//       the result line (black on the box's grey): 実行時間, then the seconds read glyph
//       by glyph, then s and four spaces, all matching pixel for pixel; prints the line
// KERNEL: x87a, x87b, 3dnow-scalar, 3dnow-packed, black; REGION: detail, whole.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "box.h"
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

// How many more kernel calls Held passes on; every later pixel is drawn as 0, black.
long g_calls_left;

// The kernel of a render held after n calls: the sweep itself then decides which pixels
// those n calls drew, whatever the region's shape.
template <EscapeKernel Kernel>
int32_t Held(float x, float y, int32_t max_iter) {
    if (g_calls_left <= 0) return 0;
    --g_calls_left;
    return Kernel(x, y, max_iter);
}

// The picture, or with held >= 0 the screen of its render held after that many pixels.
std::vector<unsigned char> Reference(const std::string& kernel, const Region& r, long held = -1) {
    if (kernel == "black") return std::vector<unsigned char>(3u * kScreenWidth * kScreenHeight, 0);
    g_calls_left = held >= 0 ? held : kScreenWidth * kScreenHeight;
    if (kernel == "x87a") return DrawPicture<Held<KernelX87APortable>>(r);
    if (kernel == "x87b") return DrawPicture<Held<KernelX87BPortable>>(r);
    if (kernel == "3dnow-scalar") return DrawPicture<Held<Kernel3DNowScalarModel>>(r);
    return DrawPicture<Held<Kernel3DNowPackedModel>>(r);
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

// A string as SDL_ttf draws it: anti-aliased against the background (the same call as
// the programs' boxes), with the rows above and below its ink left out.
struct Drawn {
    int width = 0, height = 0, top = 0;  // top: the first row with ink
    std::vector<uint32_t> rgb;
};

uint32_t Hex(const char* s) {
    return static_cast<uint32_t>(std::strtoul(s, nullptr, 16));
}

SDL_Color ColourOf(uint32_t rgb) {
    return SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                     static_cast<Uint8>(rgb), 0xFF};
}

bool Draw(TTF_Font* font, const std::string& text, uint32_t fg, uint32_t bg, Drawn* d) {
    SDL_Surface* t = TTF_RenderUTF8_Shaded(font, text.c_str(), ColourOf(fg), ColourOf(bg));
    if (t == nullptr) return false;
    int first = t->h, last = -1;
    std::vector<uint32_t> all(static_cast<size_t>(t->w) * static_cast<size_t>(t->h));
    for (int y = 0; y < t->h; ++y) {
        for (int x = 0; x < t->w; ++x) {
            const Uint8 i = static_cast<const Uint8*>(t->pixels)[y * t->pitch + x];
            const SDL_Color c = t->format->palette->colors[i];
            const uint32_t v = (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
            all[static_cast<size_t>(y * t->w + x)] = v;
            if (v != bg) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    d->width = t->w;
    d->top = first;
    d->height = last >= first ? last - first + 1 : 0;
    d->rgb.assign(all.begin() + static_cast<long>(first) * t->w,
                  all.begin() + static_cast<long>(last + 1) * t->w);
    SDL_FreeSurface(t);
    return d->height > 0 || text.find_first_not_of(' ') == std::string::npos;
}

bool MatchesAt(const Shot& shot, const Drawn& d, int x0, int y0) {
    if (x0 < 0 || y0 < 0 || x0 + d.width > shot.width || y0 + d.height > shot.height) return false;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            if (shot.rgb[static_cast<size_t>((y0 + y) * shot.width + x0 + x)] !=
                d.rgb[static_cast<size_t>(y * d.width + x)]) {
                return false;
            }
        }
    }
    return true;
}

// The first place, row by row, where the drawn string's ink rows are on the screen.
bool Find(const Shot& shot, const Drawn& d, int* fx, int* fy) {
    for (int y = 0; y + d.height <= shot.height; ++y) {
        for (int x = 0; x + d.width <= shot.width; ++x) {
            if (MatchesAt(shot, d, x, y)) {
                *fx = x;
                *fy = y;
                return true;
            }
        }
    }
    return false;
}

// Reads the result line: finds the label, then, one character at a time, the one whose
// drawing of the line so far matches the screen, up to the s after the seconds.
int ReadResult(const Shot& shot, TTF_Font* font) {
    const uint32_t ink = 0x000000, face = 0xC0C0C0;
    std::string line = "\xe5\xae\x9f\xe8\xa1\x8c\xe6\x99\x82\xe9\x96\x93";  // 実行時間
    Drawn d;
    int x = 0, y = 0;
    if (!Draw(font, line, ink, face, &d) || !Find(shot, d, &x, &y)) {
        std::printf("the label is not on the screen\n");
        return 1;
    }
    const int top = y - d.top;  // the top of the drawn line
    for (int n = 0; n < 16 && line.back() != 's'; ++n) {
        bool found = false;
        for (const char c : std::string("0123456789.s ")) {
            Drawn next;
            if (Draw(font, line + c, ink, face, &next) && MatchesAt(shot, next, x, top + next.top)) {
                line += c;
                found = true;
                break;
            }
        }
        if (!found) {
            std::printf("read \"%s\", then a character that is none of 0-9 . s space\n", line.c_str());
            return 1;
        }
    }
    Drawn whole;
    line += "    ";
    if (!Draw(font, line, ink, face, &whole) || !MatchesAt(shot, whole, x, top + whole.top)) {
        std::printf("read \"%s\", not followed by blank space\n", line.c_str());
        return 1;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

int TextMain(int argc, char** argv) {
    const bool result = std::strcmp(argv[1], "result") == 0;
    if (argc != (result ? 6 : 9)) {
        std::fprintf(stderr, "usage: %s text SHOT FONT INDEX SIZE FG BG STRING\n"
                             "       %s result SHOT FONT INDEX SIZE\n", argv[0], argv[0]);
        return 2;
    }
    Shot shot;
    if (!ReadXwd(argv[2], &shot)) {
        std::fprintf(stderr, "%s: not a screenshot at 24 or 32 bits per pixel\n", argv[2]);
        return 2;
    }
    if (TTF_Init() != 0) return 2;
    TTF_Font* font = TTF_OpenFontIndex(argv[3], std::atoi(argv[5]), std::atol(argv[4]));
    if (font == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[3], TTF_GetError());
        return 2;
    }
    int code = 1;
    if (result) {
        code = ReadResult(shot, font);
    } else {
        Drawn d;
        int x = 0, y = 0;
        if (!Draw(font, argv[8], Hex(argv[6]), Hex(argv[7]), &d)) {
            std::fprintf(stderr, "cannot draw \"%s\"\n", argv[8]);
            code = 2;
        } else if (Find(shot, d, &x, &y)) {
            std::printf("%d %d %d %d\n", x, y, d.width, d.height);
            code = 0;
        }
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return code;
}

int TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

// The box's rectangle from its layout, with the text measured as the SDL2 layer measures it.
int LayoutMain(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s layout WIDTH HEIGHT FONT INDEX SIZE CAPTION TEXT\n", argv[0]);
        return 2;
    }
    if (TTF_Init() != 0) return 2;
    TTF_Font* font = TTF_OpenFontIndex(argv[4], std::atoi(argv[6]), std::atol(argv[5]));
    if (font == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[4], TTF_GetError());
        return 2;
    }
    BoxMetrics m{};
    m.caption_w = TextWidth(font, argv[7]);
    const std::string text = argv[8];
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        m.text_w = std::max(m.text_w, TextWidth(font, text.substr(start, end - start)));
        ++m.lines;
        start = end + 1;
        if (start == text.size()) break;  // a final line feed opens no line
    }
    m.line_skip = TTF_FontLineSkip(font);
    m.ok_w = TextWidth(font, "OK");
    const BoxLayout l = LayoutBox(std::atoi(argv[2]), std::atoi(argv[3]), m);
    std::printf("%d %d %d %d\n", l.box.x, l.box.y, l.box.w, l.box.h);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}

// Whether the rectangle around the pixels that differ, with these margins, is the box
// centred on a screen of `height` rows. The layout puts an odd pixel on the right and at
// the bottom. There the box's outer frame line is black, one unit wide, and differs from
// nothing where the picture under it is black too: each far margin is the near one, or up
// to 1 + unit more.
bool Centred(int left, int right_margin, int top, int bottom_margin, int height) {
    const int unit = std::max(1, height / 480);
    const auto apart = [unit](int near, int far) { return far >= near && far - near <= 1 + unit; };
    return apart(left, right_margin) && apart(top, bottom_margin);
}

// The rectangle around every pixel that differs from the picture: centred, and smaller
// than a quarter of the screen.
int BoxMain(const Shot& shot, const std::vector<unsigned char>& picture) {
    int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const unsigned char* p = &picture[3u * static_cast<size_t>(y * kScreenWidth + x)];
            const uint32_t want = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            if (shot.rgb[static_cast<size_t>(y * kScreenWidth + x)] != want) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        std::printf("the screen is the picture alone: no box\n");
        return 1;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    std::printf("%d %d %d %d\n", left, top, w, h);
    const bool centred =
        Centred(left, kScreenWidth - 1 - right, top, kScreenHeight - 1 - bottom, kScreenHeight);
    if (!centred || w * h * 4 > kScreenWidth * kScreenHeight) {
        std::printf("the pixels that differ from the picture are not one centred box "
                    "(left %d, right margin %d, top %d, bottom margin %d)\n",
                    left, kScreenWidth - 1 - right, top, kScreenHeight - 1 - bottom);
        return 1;
    }
    return 0;
}

// The picture as the programs present it on a screen of width x height: the surface they
// draw into (4 bytes per pixel, first byte blue), scaled with SDL_BlitScaled into the
// largest 4:3 rectangle in the middle of a black screen of the same format. 0xRRGGBB per
// pixel.
bool ScaledReference(const std::vector<unsigned char>& picture, int width, int height,
                     std::vector<uint32_t>* out) {
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                       SDL_PIXELFORMAT_RGB888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (from == nullptr || to == nullptr) return false;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const unsigned char* p = &picture[3u * static_cast<size_t>(y * kScreenWidth + x)];
            static_cast<uint32_t*>(from->pixels)[y * from->pitch / 4 + x] =
                (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        }
    }
    SDL_FillRect(to, nullptr, 0);
    SDL_Rect dst;
    dst.w = width;
    dst.h = width * kScreenHeight / kScreenWidth;
    if (dst.h > height) {
        dst.h = height;
        dst.w = height * kScreenWidth / kScreenHeight;
    }
    dst.x = (width - dst.w) / 2;
    dst.y = (height - dst.h) / 2;
    const bool ok = SDL_BlitScaled(from, nullptr, to, &dst) == 0;
    out->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            (*out)[static_cast<size_t>(y * width + x)] =
                static_cast<uint32_t*>(to->pixels)[y * to->pitch / 4 + x] & 0xFFFFFFu;
        }
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return ok;
}

// The rectangle around every pixel of the screen that differs from the scaled picture,
// leaving out the rectangle ix, iy, iw, ih: centred, and smaller than a quarter of the
// screen.
int ScaledMain(const Shot& shot, const std::vector<unsigned char>& picture, int ix, int iy,
               int iw, int ih) {
    std::vector<uint32_t> want;
    if (!ScaledReference(picture, shot.width, shot.height, &want)) {
        std::fprintf(stderr, "cannot scale the picture: %s\n", SDL_GetError());
        return 2;
    }
    int left = shot.width, top = shot.height, right = -1, bottom = -1;
    long differ = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            if (x >= ix && x < ix + iw && y >= iy && y < iy + ih) continue;
            const size_t i = static_cast<size_t>(y * shot.width + x);
            if (shot.rgb[i] != want[i]) {
                ++differ;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        std::printf("the screen is the scaled picture alone: no box\n");
        return 1;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    std::printf("%d %d %d %d\n", left, top, w, h);
    const bool centred =
        Centred(left, shot.width - 1 - right, top, shot.height - 1 - bottom, shot.height);
    if (!centred || static_cast<long>(w) * h * 4 > static_cast<long>(shot.width) * shot.height) {
        std::printf("the %ld pixels that differ from the scaled picture are not one centred box "
                    "(left %d, right margin %d, top %d, bottom margin %d)\n",
                    differ, left, shot.width - 1 - right, top, shot.height - 1 - bottom);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    X87SetDoublePrecision();
    if (argc >= 2 && (std::strcmp(argv[1], "text") == 0 || std::strcmp(argv[1], "result") == 0)) {
        return TextMain(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "layout") == 0) return LayoutMain(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s KERNEL REGION full SHOT [X Y W H]\n"
                     "       %s KERNEL REGION held N SHOT\n", argv[0], argv[0]);
        return 2;
    }
    const std::string region_name = argv[2];
    const Region region = region_name == "detail" ? kRegionDetail : kRegionWhole;
    const std::vector<unsigned char> picture = Reference(argv[1], region);
    if (std::strcmp(argv[3], "scaled") == 0) {
        Shot shot;
        if (!ReadXwd(argv[4], &shot)) {
            std::fprintf(stderr, "%s: not a screenshot at 24 or 32 bits per pixel\n", argv[4]);
            return 2;
        }
        const bool ignore = argc >= 9;
        return ScaledMain(shot, picture, ignore ? std::atoi(argv[5]) : 0,
                          ignore ? std::atoi(argv[6]) : 0, ignore ? std::atoi(argv[7]) : 0,
                          ignore ? std::atoi(argv[8]) : 0);
    }
    if (std::strcmp(argv[3], "box") == 0) {
        Shot shot;
        if (!ReadXwd(argv[4], &shot) || shot.width != kScreenWidth || shot.height != kScreenHeight) {
            std::fprintf(stderr, "%s: not a 640 x 480 screenshot at 24 or 32 bits per pixel\n", argv[4]);
            return 2;
        }
        return BoxMain(shot, picture);
    }
    const bool held = std::strcmp(argv[3], "held") == 0;
    if (held && argc < 6) {
        std::fprintf(stderr, "usage: %s KERNEL REGION held N SHOT\n", argv[0]);
        return 2;
    }
    const char* const path = argv[held ? 5 : 4];
    Shot shot;
    if (!ReadXwd(path, &shot) || shot.width != kScreenWidth || shot.height != kScreenHeight) {
        std::fprintf(stderr, "%s: not a 640 x 480 screenshot at 24 or 32 bits per pixel\n", path);
        return 2;
    }
    std::printf("%s: ", path);
    if (held) {
        // Only a held screen that differs both from the whole picture and from a black
        // screen tells a render in progress from one not yet begun or already ended.
        const std::vector<unsigned char> part = Reference(argv[1], region, std::atol(argv[4]));
        const std::vector<unsigned char> black(part.size(), 0);
        if (part == picture || part == black) {
            std::printf("the render held after %s pixels shows %s\n", argv[4],
                        part == black ? "nothing" : "the whole picture");
            return 2;
        }
        const Counts c = Compare(shot, part, 0, 0, 0, 0);
        return c.matching == c.compared ? 0 : 1;
    }
    const int bx = argc >= 9 ? std::atoi(argv[5]) : 0, by = argc >= 9 ? std::atoi(argv[6]) : 0;
    const int bw = argc >= 9 ? std::atoi(argv[7]) : 0, bh = argc >= 9 ? std::atoi(argv[8]) : 0;
    const Counts c = Compare(shot, picture, bx, by, bw, bh);
    return c.matching == c.compared ? 0 : 1;
}
