// Helper of the end-to-end runs under Wine (run-program.sh), a console program with two
// commands:
//
//   picture NAME FILE   draws the reference picture NAME (x87a-detail, x87a-whole,
//                       x87b-detail, x87b-whole with the portable kernel forms,
//                       3dnow-scalar-*, 3dnow-packed-* with the binary32 models, which
//                       need no 3DNow!), checks it against its pinned hash and writes it
//                       to FILE: 640 x 480 pixels,
//                       three bytes each in surface order (blue, green, red on a 32-bit
//                       display).
//   box WHICH SECONDS   waits for the message box captioned "結果" (WHICH = result) or
//                       "ちょいまち" (refusal) and prints, in UTF-8:
//                         box LEFT TOP RIGHT BOTTOM      the box on the screen
//                         text ESCAPED_TEXT              its message, \n written as \\n
//                         glyph CHAR LEFT TOP RIGHT BOTTOM
//                       one glyph line per character of the message's first line that is
//                       not ASCII: where the box shows that character on the screen.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reference_pictures.h"
#include "surface.h"
#include "x87_control.h"

namespace {

std::string Utf8(const wchar_t* text, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, NULL, 0, NULL, NULL);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], n, NULL, NULL);
    return out;
}

int Picture(const char* name, const char* file) {
    const struct {
        const char* name;
        std::vector<unsigned char> (*draw)(const Region&);
        const Region* region;
        uint64_t hash;
    } pictures[] = {
        {"x87a-detail", DrawPicture<KernelX87APortable>, &kRegionDetail, kHashX87ADetail},
        {"x87a-whole", DrawPicture<KernelX87APortable>, &kRegionWhole, kHashX87AWhole},
        {"x87b-detail", DrawPicture<KernelX87BPortable>, &kRegionDetail, kHashX87BDetail},
        {"x87b-whole", DrawPicture<KernelX87BPortable>, &kRegionWhole, kHashX87BWhole},
        {"3dnow-scalar-detail", DrawPicture<Kernel3DNowScalarModel>, &kRegionDetail,
         kHash3DNowScalarDetail},
        {"3dnow-scalar-whole", DrawPicture<Kernel3DNowScalarModel>, &kRegionWhole,
         kHash3DNowScalarWhole},
        {"3dnow-packed-detail", DrawPicture<Kernel3DNowPackedModel>, &kRegionDetail,
         kHash3DNowPackedDetail},
        {"3dnow-packed-whole", DrawPicture<Kernel3DNowPackedModel>, &kRegionWhole,
         kHash3DNowPackedWhole},
    };
    for (const auto& p : pictures) {
        if (std::strcmp(p.name, name) != 0) continue;
        const std::vector<unsigned char> picture = p.draw(*p.region);
        if (PictureHash(picture) != p.hash) {
            std::fprintf(stderr, "e2e_helper: %s does not match its pinned hash\n", name);
            return 1;
        }
        FILE* out = std::fopen(file, "wb");
        if (out == NULL || std::fwrite(picture.data(), 1, picture.size(), out) != picture.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "e2e_helper: cannot write %s\n", file);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "e2e_helper: no reference picture named %s\n", name);
    return 1;
}

int Box(const char* which, int seconds) {
    const wchar_t* caption = std::strcmp(which, "result") == 0 ? L"\u7d50\u679c"  // 結果
                                                               : L"\u3061\u3087\u3044\u307e\u3061";  // ちょいまち
    HWND box = NULL;
    for (int waited = 0; box == NULL && waited < seconds * 10; ++waited) {
        box = FindWindowW(L"#32770", caption);
        if (box == NULL) Sleep(100);
    }
    if (box == NULL) {
        std::fprintf(stderr, "e2e_helper: no box captioned %s within %d s\n",
                     Utf8(caption, -1).c_str(), seconds);
        return 1;
    }
    // The box exists before it has its final size and place: wait until it is visible and
    // its rectangle has stayed the same for 300 ms.
    RECT r = {0, 0, 0, 0}, last = {0, 0, 0, 0};
    for (int steady = 0, waited = 0; steady < 3 && waited < seconds * 10; ++waited) {
        Sleep(100);
        GetWindowRect(box, &r);
        const bool same = std::memcmp(&r, &last, sizeof r) == 0;
        steady = IsWindowVisible(box) && same ? steady + 1 : 0;
        last = r;
    }
    std::printf("box %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);

    // The message is the box's static control 0xFFFF, as in every message box.
    HWND message = GetDlgItem(box, 0xFFFF);
    wchar_t text[512] = {0};
    const int length = GetWindowTextW(message, text, 512);
    std::string escaped;
    for (char c : Utf8(text, length)) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("text %s\n", escaped.c_str());

    // Where each character of the first line stands: the control draws its text from its
    // client area's top-left corner in the message font of the system's metrics (the font
    // handle itself belongs to the program's process and means nothing here).
    NONCLIENTMETRICSW metrics;
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(message);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    POINT origin = {0, 0};
    ClientToScreen(message, &origin);
    for (int i = 0; i < length && text[i] != L'\n' && text[i] != L'\r'; ++i) {
        SIZE before, through;
        GetTextExtentPoint32W(dc, text, i, &before);
        GetTextExtentPoint32W(dc, text, i + 1, &through);
        if (text[i] < 0x80) continue;
        std::printf("glyph %s %ld %ld %ld %ld\n", Utf8(text + i, 1).c_str(), origin.x + before.cx,
                    origin.y, origin.x + through.cx, origin.y + tm.tmHeight);
    }
    SelectObject(dc, old);
    ReleaseDC(message, dc);
    DeleteObject(font);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The reference pictures are drawn with binary64 arithmetic, as in the programs.
    X87SetDoublePrecision();
    if (argc == 4 && std::strcmp(argv[1], "picture") == 0) return Picture(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "box") == 0) return Box(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "usage: e2e_helper picture NAME FILE | box result|refusal SECONDS\n");
    return 2;
}
