// The suite on Linux and other POSIX systems: the C library's formatter and streams,
// steady_clock, the file system through POSIX calls, and /proc/cpuinfo.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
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

const char* const kProcessorClockName = "CLOCK_THREAD_CPUTIME_ID";

double ThreadProcessorSeconds() {
    struct timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

PathKind KindOfPath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return kPathMissing;
    return S_ISDIR(st.st_mode) ? kPathFolder : kPathFile;
}

bool IsPathSeparator(char c) { return c == '/'; }

// The temporary or probe file that exists right now, for the signal handler: a fixed
// buffer, since the handler may only make async-signal-safe calls.
static char g_temporary_file[4096];

static void SetTemporaryFile(const std::string& path) {
    g_temporary_file[0] = '\0';
    if (path.size() < sizeof g_temporary_file)
        std::memcpy(g_temporary_file, path.c_str(), path.size() + 1);
}

extern "C" void RemoveTemporaryFileAndStop(int signal_number) {
    if (g_temporary_file[0]) unlink(g_temporary_file);
    // End as the signal would have ended the program: its default action, raised again.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void RemoveTemporaryFileOnInterrupt() {
    std::signal(SIGINT, RemoveTemporaryFileAndStop);
    std::signal(SIGTERM, RemoveTemporaryFileAndStop);
    std::signal(SIGHUP, RemoveTemporaryFileAndStop);
}

std::string TryCreateFileIn(const std::string& folder) {
    const std::string probe = folder + "/.bench-suite-probe-" + std::to_string(getpid());
    SetTemporaryFile(probe);
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const int error = errno;
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
    }
    SetTemporaryFile("");
    return fd < 0 ? std::strerror(error) : "";
}

std::string CreateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return std::strerror(errno);
    return "";
}

std::string PinToCurrentProcessor() {
#if defined(__linux__)
    const int processor = sched_getcpu();
    if (processor < 0) return std::string("not pinned: ") + std::strerror(errno);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return std::string("not pinned: ") + std::strerror(errno);
    return Format("pinned to processor %d", processor);
#else
    return "not pinned: not supported on this system";
#endif
}

// The value of a "KEY=value" line of /etc/os-release, without its quotes.
static std::string OsReleaseField(const char* key) {
    std::ifstream in("/etc/os-release");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

std::string OperatingSystemName() {
    struct utsname u;
    const std::string kernel =
        uname(&u) == 0 ? std::string(u.sysname) + " " + u.release + " " + u.machine : "unknown";
    const std::string name = OsReleaseField("PRETTY_NAME");
    return name.empty() ? kernel : name + ", " + kernel;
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

// rename() replaces the target in one step: readers see the old file or the new one. The
// temporary name is beside the target, so that the rename stays within one file system.
std::string WriteFileAtomically(const std::string& path, const std::string& contents) {
    const std::string temp = path + ".tmp-" + std::to_string(getpid());
    SetTemporaryFile(temp);
    FILE* f = std::fopen(temp.c_str(), "wb");
    std::string message;
    if (!f) {
        message = "cannot write '" + path + "': " + std::strerror(errno);
    } else {
        bool ok = std::fwrite(contents.data(), 1, contents.size(), f) == contents.size() &&
                  std::fflush(f) == 0 && fsync(fileno(f)) == 0;
        int error = errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            error = errno;
        }
        if (!ok) {
            message = "cannot write '" + path + "': " + std::strerror(error);
            std::remove(temp.c_str());
        }
    }
    SetTemporaryFile("");
    return message;
}
