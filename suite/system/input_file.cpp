// Reading a file the user names (a saved result for --compare): at most a fixed number of
// bytes, so that an endless or huge file (/dev/zero, a disk image given by mistake) ends
// with a message instead of exhausting the memory. Pipes and FIFOs are read like files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#if defined(__cpp_exceptions)
#include <new>
#endif

#include "system.h"

static std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// A folder is looked for only where opening or reading fails: Windows refuses to open
// one, Linux opens it and fails the first read.
static std::string CannotRead(const std::string& path, int error) {
    if (KindOfPath(path) == kPathFolder) return "cannot read '" + path + "': it is a folder";
    return "cannot read '" + path + "': " + std::strerror(error);
}

static std::string ReadBounded(const std::string& path, size_t limit, std::string* contents) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return CannotRead(path, errno);
    std::string message;
    char buffer[65536];
    for (;;) {
        // One byte more than the limit tells a file of exactly `limit` bytes from a larger one.
        const size_t room = limit + 1 - contents->size();
        const size_t want = room < sizeof buffer ? room : sizeof buffer;
        const size_t got = std::fread(buffer, 1, want, f);
        contents->append(buffer, got);
        if (contents->size() > limit) {
            message = "cannot read '" + path + "': it holds more than " + SizeText(limit) +
                      ", far more than any result file";
            break;
        }
        if (got < want) {
            if (std::ferror(f)) message = CannotRead(path, errno);
            break;
        }
    }
    std::fclose(f);
    return message;
}

std::string ReadInputFile(const std::string& path, size_t limit, std::string* contents) {
    contents->clear();
    std::string message;
#if defined(__cpp_exceptions)
    try {
        message = ReadBounded(path, limit, contents);
    } catch (const std::bad_alloc&) {
        message = "cannot read '" + path + "': out of memory";
    }
#else
    message = ReadBounded(path, limit, contents);
#endif
    if (!message.empty()) contents->clear();
    return message;
}
