// MessageBoxA of the SDL2 layer: a modal box drawn into the program's own full-screen
// window, over the picture, as Windows draws its message box over a full-screen DirectDraw
// program. The box is drawn at the display's own resolution (never scaled with the
// picture) with SDL_ttf, in a face that fontconfig finds for Japanese and whose character
// set has every character of the text, so it reads right on any desktop without a font
// set up by hand.
//
// Where that is not possible, in this order: no window to draw in, the desktop's own box;
// no box at all (SDL's offscreen and dummy drivers), caption and text on standard output;
// no installed font with every character, caption and text on standard output too, one
// line on standard error naming a font package, and the box with what the fonts have (the
// time).
#include <cstdio>
#include <string>
#include <vector>

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "box.h"
#include "sdl_platform.h"
#include "sdl_x11.h"

namespace {

constexpr int kIdOk = 1;
// A Debian package whose font has every character of the programs' texts.
constexpr char kFontPackage[] = "fonts-ipafont-gothic";

// Colours of a plain system message box.
constexpr SDL_Color kFace = {0xC0, 0xC0, 0xC0, 0xFF};
constexpr SDL_Color kLight = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr SDL_Color kShadow = {0x80, 0x80, 0x80, 0xFF};
constexpr SDL_Color kDark = {0x00, 0x00, 0x00, 0xFF};
constexpr SDL_Color kBar = {0x00, 0x00, 0x80, 0xFF};
constexpr SDL_Color kBarText = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr SDL_Color kText = {0x00, 0x00, 0x00, 0xFF};

struct Face {
    std::string file;
    int index;
    bool covers;  // its character set has every character of the text
};

// The characters of a UTF-8 string, each with the number of bytes it takes.
struct Char {
    FcChar32 code;
    int bytes;
};

std::vector<Char> Chars(const std::string& utf8) {
    std::vector<Char> out;
    const FcChar8* p = reinterpret_cast<const FcChar8*>(utf8.data());
    int left = static_cast<int>(utf8.size());
    while (left > 0) {
        FcChar32 code;
        const int n = FcUtf8ToUcs4(p, &code, left);
        if (n <= 0) break;
        out.push_back(Char{code, n});
        p += n;
        left -= n;
    }
    return out;
}

// Asks fontconfig for sans-serif faces for Japanese, best first, and takes the first
// outline face whose character set has every printable character of text. Without one,
// the best outline face, to draw what it has. False when there is no outline face at all.
bool FindFace(const std::string& text, Face* face) {
    if (!FcInit()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
    if (pattern == nullptr) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) return false;
    const std::vector<Char> chars = Chars(text);
    bool found = false;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* f = fonts->fonts[i];
        FcChar8* file = nullptr;
        FcBool outline = FcFalse;
        int index = 0;
        FcCharSet* set = nullptr;
        if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetBool(f, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) {
            continue;
        }
        FcPatternGetInteger(f, FC_INDEX, 0, &index);
        bool covers = FcPatternGetCharSet(f, FC_CHARSET, 0, &set) == FcResultMatch;
        for (const Char& c : chars) {
            if (covers && c.code >= 0x20) covers = FcCharSetHasChar(set, c.code);
        }
        if (!found || covers) {
            *face = Face{reinterpret_cast<const char*>(file), index, covers};
            found = true;
        }
        if (covers) break;
    }
    FcFontSetDestroy(fonts);
    return found;
}

// What the face has of a line: characters it has no glyph for are left out rather than
// drawn as something else.
std::string Drawable(TTF_Font* font, const std::string& line) {
    std::string out;
    size_t at = 0;
    for (const Char& c : Chars(line)) {
        if (font == nullptr ? c.code < 0x80 : TTF_GlyphIsProvided32(font, c.code) != 0) {
            out.append(line, at, static_cast<size_t>(c.bytes));
        }
        at += static_cast<size_t>(c.bytes);
    }
    return out;
}

// The text's lines; the line feed that ends the last one opens no line of its own.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) lines.push_back("");
    return lines;
}

void Print(const std::string& caption, const std::string& text) {
    std::printf("%s\n%s", caption.c_str(), text.c_str());
    if (text.empty() || text.back() != '\n') std::printf("\n");
    std::fflush(stdout);
}

struct Box {
    TTF_Font* font;
    std::string caption;
    std::vector<std::string> lines;
    BoxLayout layout;
};

Uint32 Map(SDL_Surface* s, SDL_Color c) {
    return SDL_MapRGB(s->format, c.r, c.g, c.b);
}

void Fill(SDL_Surface* s, int x, int y, int w, int h, SDL_Color c) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, Map(s, c));
}

// A frame line of width u around r: light on the top and left, dark on the bottom and right.
void Bevel(SDL_Surface* s, const BoxRect& r, int u, SDL_Color light, SDL_Color dark) {
    Fill(s, r.x, r.y, r.w, r.h, dark);
    Fill(s, r.x, r.y, r.w - u, r.h - u, light);
}

BoxRect Inset(const BoxRect& r, int by) {
    return BoxRect{r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}

// Anti-aliased against the background it is drawn on.
void Text(SDL_Surface* s, TTF_Font* font, const std::string& text, SDL_Color fg, SDL_Color bg,
          int x, int y) {
    if (text.empty()) return;
    SDL_Surface* t = TTF_RenderUTF8_Shaded(font, text.c_str(), fg, bg);
    if (t == nullptr) return;
    SDL_Rect at{x, y, t->w, t->h};
    SDL_BlitSurface(t, nullptr, s, &at);
    SDL_FreeSurface(t);
}

// The focus mark: a dotted rectangle.
void Dotted(SDL_Surface* s, const BoxRect& r, int u) {
    for (int x = 0; x < r.w; x += 2 * u) {
        Fill(s, r.x + x, r.y, u, u, kDark);
        Fill(s, r.x + x, r.y + r.h - u, u, u, kDark);
    }
    for (int y = 0; y < r.h; y += 2 * u) {
        Fill(s, r.x, r.y + y, u, u, kDark);
        Fill(s, r.x + r.w - u, r.y + y, u, u, kDark);
    }
}

int Width(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (!text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

// The picture (or the black window) with the box over it, at the window's own size.
void Draw(SDL_Window* window, Box* box) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (s == nullptr) return;
    if (!PlatformDrawPicture(s)) SDL_FillRect(s, nullptr, Map(s, kDark));

    BoxMetrics m;
    m.caption_w = Width(box->font, box->caption);
    m.text_w = 0;
    for (const std::string& line : box->lines) {
        const int w = Width(box->font, line);
        if (w > m.text_w) m.text_w = w;
    }
    m.lines = static_cast<int>(box->lines.size());
    m.line_skip = TTF_FontLineSkip(box->font);
    m.ok_w = Width(box->font, "OK");
    const BoxLayout l = LayoutBox(s->w, s->h, m);
    box->layout = l;
    const int u = l.unit;

    // The frame: two bevels, then the face.
    Bevel(s, l.box, u, kFace, kDark);
    Bevel(s, Inset(l.box, u), u, kLight, kShadow);
    Fill(s, l.box.x + 2 * u, l.box.y + 2 * u, l.box.w - 4 * u, l.box.h - 4 * u, kFace);
    Fill(s, l.caption.x, l.caption.y, l.caption.w, l.caption.h, kBar);
    Text(s, box->font, box->caption, kBarText, kBar, l.caption_text_x, l.caption_text_y);
    for (size_t i = 0; i < box->lines.size(); ++i) {
        Text(s, box->font, box->lines[i], kText, kFace, l.text_x,
             l.text_y + static_cast<int>(i) * m.line_skip);
    }

    // OK, the default button, with the focus: a dark line around a raised button.
    Fill(s, l.ok.x, l.ok.y, l.ok.w, l.ok.h, kDark);
    Bevel(s, Inset(l.ok, u), u, kLight, kShadow);
    const BoxRect face = Inset(l.ok, 2 * u);
    Fill(s, face.x, face.y, face.w - u, face.h - u, kFace);
    Text(s, box->font, "OK", kText, kFace, l.ok.x + (l.ok.w - m.ok_w) / 2,
         l.ok.y + (l.ok.h - m.line_skip) / 2);
    Dotted(s, Inset(l.ok, 4 * u), u);

    SDL_UpdateWindowSurface(window);
}

BoxKey KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kKeyReturn;
        case SDLK_SPACE: return kKeySpace;
        case SDLK_ESCAPE: return kKeyEscape;
        default: return kKeyOther;
    }
}

// Runs the box until it is dismissed. Input that was waiting before the box came up was
// meant for the program's window, not for the box, and is dropped.
void RunBox(SDL_Window* window, Box* box) {
    // Now and then weston's window manager, for XWayland, loses the full-screen request of
    // a window being mapped and shows it framed, as an ordinary window below its panel; a
    // request made once the window is on the screen is honoured. A window that has asked
    // for the desktop's full-screen state asks once more before its box is drawn (SDL
    // itself sends nothing for a state the window already has). Where it is full screen
    // already, nothing changes.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
        PlatformAskFullScreenAgain(window);
    }
    SDL_RaiseWindow(window);
    // Without a window manager nobody else gives the window the keyboard.
    SDL_SetWindowInputFocus(window);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    Draw(window, box);
    BoxInputState state{false};
    SDL_Event e;
    while (PlatformWaitEvent(&e)) {
        BoxEvent be{kEventKey, kKeyOther, 0, 0};
        switch (e.type) {
            case SDL_QUIT: be.kind = kEventClose; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    be.kind = kEventClose;
                    break;
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Draw(window, box);
                }
                continue;
            case SDL_KEYDOWN: be.key = KeyOf(e.key.keysym.sym); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                be.kind = e.type == SDL_MOUSEBUTTONDOWN ? kEventPress : kEventRelease;
                be.x = e.button.x;
                be.y = e.button.y;
                break;
            default: continue;
        }
        if (BoxDismissedBy(&state, be, box->layout.ok)) return;
    }
}

void ReportMissingFont(const std::string& caption) {
    std::fprintf(stderr,
                 "%s: no installed font has every character of the box \"%s\" (its text is on "
                 "standard output); a font with Japanese glyphs, e.g. Debian's %s, shows it\n",
                 PlatformProgramName(), caption.c_str(), kFontPackage);
}

}  // namespace

int PlatformMessageBox(PlatformWindow* window, const std::string& caption,
                       const std::string& text) {
    const bool display_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const char* driver = display_up ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool have_window = window != nullptr && window->alive &&
                             SDL_GetWindowSurface(window->sdl) != nullptr;
    // Fonts are looked for only where a box can be drawn.
    Face face{"", 0, false};
    const bool drawable = ChooseBoxWay(display_up, driver, have_window, true) == kBoxDrawn;
    const bool have_face = drawable && FindFace(caption + text, &face);
    const BoxWay way = ChooseBoxWay(display_up, driver, have_window, have_face && face.covers);
    if (way == kBoxPrinted) {
        Print(caption, text);
        return kIdOk;
    }
    if (way == kBoxSystem) {
        if (SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), nullptr) != 0) {
            Print(caption, text);
        }
        return kIdOk;
    }
    if (way == kBoxDrawnAndPrinted) {
        Print(caption, text);
        ReportMissingFont(caption);
    }
    TTF_Font* font = nullptr;
    if (have_face && (TTF_WasInit() != 0 || TTF_Init() == 0)) {
        font = TTF_OpenFontIndex(face.file.c_str(), BoxFontSize(SDL_GetWindowSurface(window->sdl)->h),
                                 face.index);
    }
    if (font == nullptr) {
        // No face can be opened: the desktop's own box, with the characters every font has.
        if (way == kBoxDrawn) {
            Print(caption, text);
            ReportMissingFont(caption);
        }
        SDL_ShowSimpleMessageBox(0, Drawable(nullptr, caption).c_str(),
                                 Drawable(nullptr, text).c_str(), window->sdl);
        return kIdOk;
    }
    Box box;
    box.font = font;
    box.caption = Drawable(font, caption);
    for (const std::string& line : Lines(text)) box.lines.push_back(Drawable(font, line));
    RunBox(window->sdl, &box);
    TTF_CloseFont(font);
    TTF_Quit();
    return kIdOk;
}
