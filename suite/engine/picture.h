// The pictures: as a 32-bit display shows them, the marks where two differ, and their
// PNG files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "region.h"

// The picture as a 32-bit display shows it: 640 x 480 pixels of three bytes each, in
// memory order (blue, green, red).
typedef std::vector<unsigned char> Picture;
constexpr size_t kPictureBytes = 3u * kScreenWidth * kScreenHeight;

// Marks where two pictures differ: red where they differ, elsewhere the first picture at a
// quarter of its brightness.
Picture DifferencePicture(const Picture& first, const Picture& second, int64_t* differing);

// The picture as a PNG file's bytes: 8-bit RGB, the same bytes on every system.
std::string EncodePng(const Picture& picture);
// Writes the picture's PNG file as WriteFileAtomically does. Returns "" or a message.
std::string WritePngAtomically(const std::string& path, const Picture& picture);
