// Reading a file the user names (a saved result for --compare): at most a fixed number of
// bytes, so that an endless or huge file (/dev/zero, a disk image given by mistake) ends
// with a message instead of exhausting the memory. Pipes and FIFOs are read like files.
#include <cerrno>
#include <cstring>
#if defined(__cpp_exceptions)
#include <new>
#endif

#include "system.h"

static std::string SizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

static std::string ReadBounded(const std::string& path, size_t limit, std::string* contents) {
    const int error = ReadFileBytes(path, limit + 1, contents);
    // A folder is looked for only where reading fails: Windows refuses to open one.
    if (error != 0 && (error == EISDIR || KindOfPath(path) == kPathFolder))
        return "cannot read '" + path + "': it is a folder";
    if (error != 0) return "cannot read '" + path + "': " + std::strerror(error);
    // One byte more than the limit tells a file of exactly `limit` bytes from a larger one.
    if (contents->size() > limit)
        return "cannot read '" + path + "': it holds more than " + SizeText(limit) + ", far more than any result file";
    return "";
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
