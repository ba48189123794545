// The pictures: the marks where two differ and their PNG files, the same bytes on every
// system.
#include "picture.h"

#include <stb_image_write.h>

#include <cstring>

#include "system.h"

Picture DifferencePicture(const Picture& first, const Picture& second, int64_t* differing) {
    Picture out(kPictureBytes);
    *differing = 0;
    for (size_t p = 0; p < kPictureBytes; p += 3) {
        if (std::memcmp(&first[p], &second[p], 3) != 0) {
            out[p] = 0;        // blue
            out[p + 1] = 0;    // green
            out[p + 2] = 255;  // red
            ++*differing;
        } else {
            for (int b = 0; b < 3; ++b) out[p + b] = static_cast<unsigned char>(first[p + b] / 4);
        }
    }
    return out;
}

// stb_image_write's encoder: its own deflate and filter choice, plain integer arithmetic,
// so the file's bytes depend on the picture alone.
static void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                static_cast<size_t>(size));
}

std::string EncodePng(const Picture& picture) {
    // The picture is in the display's byte order, blue first; PNG stores red first.
    Picture rgb(picture.size());
    for (size_t p = 0; p + 2 < picture.size(); p += 3) {
        rgb[p] = picture[p + 2];
        rgb[p + 1] = picture[p + 1];
        rgb[p + 2] = picture[p];
    }
    std::string png;
    if (!stbi_write_png_to_func(AppendBytes, &png, kScreenWidth, kScreenHeight, 3, rgb.data(),
                                3 * kScreenWidth))
        png.clear();
    return png;
}

std::string WritePngAtomically(const std::string& path, const Picture& picture) {
    const std::string png = EncodePng(picture);
    if (png.empty()) return "cannot write '" + path + "': the PNG encoder failed";
    return WriteFileAtomically(path, png);
}
