// The suite on Linux and other POSIX systems: the C library's formatter and streams,
// steady_clock, the file system through POSIX calls, and /proc/cpuinfo.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "suite.h"

std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void WriteOutput(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void WriteError(const std::string& text) { std::fputs(text.c_str(), stderr); }

const char* const kClockName = "steady_clock";

double ClockSeconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

PathKind KindOfPath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return kPathMissing;
    return S_ISDIR(st.st_mode) ? kPathFolder : kPathFile;
}

bool IsPathSeparator(char c) { return c == '/'; }

std::string TryCreateFileIn(const std::string& folder) {
    const std::string probe = folder + "/.bench-suite-probe-" + std::to_string(getpid());
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return "";
}

std::string CreateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return std::strerror(errno);
    return "";
}

// The value of the first "key : value" line of /proc/cpuinfo with this key.
std::string SystemCpuField(const char* key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    const size_t key_length = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, key_length, key) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? "" : line.substr(start);
    }
    return "";
}

// A temporary name beside the target, so that the rename stays within one file system.
static std::string TemporaryName(const std::string& path) {
    return path + ".tmp-" + std::to_string(getpid());
}

static std::string Finish(FILE* f, bool written, const std::string& temp,
                          const std::string& path) {
    bool ok = written && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    const int error = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return "";
    const std::string message = "cannot write '" + path + "': " + std::strerror(ok ? errno : error);
    std::remove(temp.c_str());
    return message;
}

// rename() replaces the target in one step: readers see the old file or the new one.
std::string WriteFileAtomically(const std::string& path, const std::string& contents) {
    const std::string temp = TemporaryName(path);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return "cannot write '" + path + "': " + std::strerror(errno);
    const bool written = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size();
    return Finish(f, written, temp, path);
}
