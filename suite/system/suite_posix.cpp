// The suite on Linux and other POSIX systems: the C library's formatter and streams,
// steady_clock, the file system through POSIX calls, and /proc/cpuinfo.
#include <fcntl.h>
#include <pthread.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "system.h"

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

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {
// The indices still to take, shared by the threads of one ForEachIndex. They are taken a
// block of consecutive ones at a time: what neighbouring indices write (the elements of
// one list) then seldom shares a cache line between two processors.
struct IndexWork {
    size_t count, block;
    void (*work)(void* context, size_t index);
    void* context;
    std::atomic<size_t> next;
};
void* TakeIndices(void* argument) {
    IndexWork* w = static_cast<IndexWork*>(argument);
    for (size_t first = w->next.fetch_add(w->block); first < w->count; first = w->next.fetch_add(w->block)) {
        const size_t end = first + w->block < w->count ? first + w->block : w->count;
        for (size_t i = first; i < end; ++i) w->work(w->context, i);
    }
    return nullptr;
}
}  // namespace

void ForEachIndex(size_t count, void (*work)(void* context, size_t index), void* context) {
    IndexWork w;
    w.count = count;
    w.block = 1;
    w.work = work;
    w.context = context;
    w.next = 0;
#if defined(__cpp_threadsafe_static_init)
    // One thread per processor the process may run on, this one included; a thread that
    // cannot be started leaves its share to the others.
    constexpr size_t kMostThreads = 8;
    cpu_set_t allowed;
    size_t processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    if (processors > kMostThreads) processors = kMostThreads;
    // About eight blocks per thread, so that one that is slowed down leaves its share to
    // the others.
    w.block = count / (processors * 8) + 1;
    pthread_t helpers[kMostThreads];
    size_t started = 0;
    for (size_t t = 1; t < processors && t < count; ++t) {
        if (pthread_create(&helpers[started], nullptr, TakeIndices, &w) == 0) ++started;
    }
    TakeIndices(&w);
    for (size_t t = 0; t < started; ++t) pthread_join(helpers[t], nullptr);
#else
    TakeIndices(&w);
#endif
}

std::string CommandLineText(const std::string& argument) { return argument; }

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

// 1 once the first Ctrl-C only asks the run to stop; 2 once it has asked.
static volatile sig_atomic_t g_interrupt_state = 0;
// Whether standard error was a terminal when the first Ctrl-C began to be awaited: the
// handler may not ask (isatty is not async-signal-safe).
static volatile sig_atomic_t g_error_on_terminal = 0;

// Writes a text from the signal handler: write(2) is async-signal-safe, stdio is not.
static void WriteFromHandler(const char* text) {
    size_t size = 0;
    while (text[size]) ++size;
    while (size > 0) {
        const ssize_t n = write(STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= static_cast<size_t>(n);
    }
}

extern "C" void RemoveTemporaryFileAndStop(int signal_number) {
    if (signal_number == SIGINT && g_interrupt_state == 1) {
        g_interrupt_state = 2;
        const int saved_errno = errno;  // the interrupted code may be about to read it
        if (g_error_on_terminal) WriteFromHandler("\n");
        WriteFromHandler(kStopAfterRenderNote);
        WriteFromHandler("\n");
        errno = saved_errno;
        return;
    }
    if (g_temporary_file[0]) unlink(g_temporary_file);
    // End as the signal would have ended the program: its default action, raised again.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void RemoveTemporaryFileOnInterrupt() {
    std::signal(SIGINT, RemoveTemporaryFileAndStop);
    std::signal(SIGTERM, RemoveTemporaryFileAndStop);
    std::signal(SIGHUP, RemoveTemporaryFileAndStop);
    // A write beyond the file size limit, or into a pipe nobody reads any more, fails with
    // its reason (EFBIG, EPIPE) instead of ending the program: the write reports it.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

void FinishRenderOnInterrupt(bool on) {
    if (on) g_error_on_terminal = isatty(STDERR_FILENO) == 1;
    if (g_interrupt_state == (on ? 0 : 1)) g_interrupt_state = on ? 1 : 0;
}

bool InterruptRequested() { return g_interrupt_state == 2; }

void StopAsInterrupted() {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    _exit(130);  // only if the signal is blocked or ignored
}

bool ErrorIsTerminal() { return isatty(2) == 1; }

std::string TemporaryFileName(const std::string& file) {
    return file + ".tmp-" + std::to_string(getpid());
}

std::string TryCreateFile(const std::string& path) {
    SetTemporaryFile(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int error = errno;
    if (fd >= 0) {
        close(fd);
        unlink(path.c_str());
    }
    SetTemporaryFile("");
    // A file of that name left by an earlier process with this number: the write replaces
    // it all the same (O_TRUNC), so the name is fine.
    return fd < 0 && error != EEXIST ? std::strerror(error) : "";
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

// The next line of a text file, without its line end; false at the end of the file.
// (C streams rather than std::ifstream: the statically linked suite has no compiled
// C++ library to take the file streams from.)
static bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

// The value of a "KEY=value" line of /etc/os-release, without its quotes.
static std::string OsReleaseField(const char* key) {
    std::FILE* in = std::fopen("/etc/os-release", "r");
    std::string line, value;
    const std::string prefix = std::string(key) + "=";
    while (in != nullptr && ReadLine(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        value = line.substr(prefix.size());
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\''))
            value = value.substr(1, value.size() - 2);
        break;
    }
    if (in != nullptr) std::fclose(in);
    return value;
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
    std::FILE* in = std::fopen("/proc/cpuinfo", "r");
    std::string line, value;
    const size_t key_length = std::strlen(key);
    while (in != nullptr && ReadLine(in, line)) {
        if (line.compare(0, key_length, key) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        if (start != std::string::npos) value = line.substr(start);
        break;
    }
    if (in != nullptr) std::fclose(in);
    return value;
}

// The folder part of a path as the system resolves it: "." for a bare name.
static std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// /proc's file system keeps, per process, links to its open files (/dev/stdout and
// /dev/fd/N lead there): such a link names an open file, not a place in a folder.
static bool IsProcessFileLink(const std::string& link) {
    struct statfs fs;
    return statfs(FolderOf(link).c_str(), &fs) == 0 && fs.f_type == 0x9fa0;  // PROC_SUPER_MAGIC
}

std::string ResolveOutput(const std::string& path, OutputTarget* target) {
    target->way = kOutputReplace;
    target->file = path;
    if (path == "-") {
        target->way = kOutputStandard;
        return "";
    }
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "'" + path + "' is a folder, not a file";
        struct stat out;
        if (fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino) {
            target->way = kOutputStandard;
            return "";
        }
        if (!S_ISREG(st.st_mode)) {
            target->way = kOutputDirect;
            return "";
        }
    }
    // Follows the symbolic links one by one: the file to replace is the one at the end,
    // which may not exist yet (a dangling link).
    std::string file = path;
    for (int hops = 0;; ++hops) {
        struct stat link;
        if (lstat(file.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (IsProcessFileLink(file)) {
            target->way = kOutputDirect;
            return "";
        }
        char buffer[4096];
        const ssize_t n = hops < 40 ? readlink(file.c_str(), buffer, sizeof buffer) : -1;
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer))
            return "cannot follow the link '" + file + "': " +
                   std::strerror(hops < 40 && n < 0 ? errno : ELOOP);
        const std::string next(buffer, static_cast<size_t>(n));
        file = next[0] == '/' || file.find('/') == std::string::npos ? next
                                                                  : FolderOf(file) + "/" + next;
    }
    target->file = file;
    return "";
}

std::string CanWriteInto(const std::string& file) {
    return faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? "" : std::strerror(errno);
}

// Writes everything, however the system splits it. Returns 0 or the system's error number.
static int WriteAll(int fd, const std::string& contents) {
    for (size_t done = 0; done < contents.size();) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

static std::string CannotWrite(const std::string& path, int error) {
    return "cannot write '" + path + "': " + std::strerror(error);
}

// Straight into what is there: a device, a FIFO, a socket, a terminal, an open file of
// this process, or standard output. Nothing is created, renamed or removed.
static std::string WriteInto(const std::string& path, const OutputTarget& target,
                             const std::string& contents) {
    if (target.way == kOutputStandard) {
        std::fflush(stdout);
        const int error = WriteAll(STDOUT_FILENO, contents);
        return error ? CannotWrite(path == "-" ? "standard output" : path, error) : "";
    }
    struct stat st;
    const bool regular = stat(target.file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int fd = open(target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular ? O_TRUNC : 0));
    if (fd < 0) return CannotWrite(path, errno);
    int error = WriteAll(fd, contents);
    if (close(fd) != 0 && error == 0) error = errno;
    return error ? CannotWrite(path, error) : "";
}

// rename() replaces the file in one step: readers see the old file or the new one. The
// temporary name is beside the file (at the end of any links), so that the rename stays
// within one file system; the folder is flushed too, so that the new name survives a
// power cut. A replaced file keeps its permission bits.
static std::string Replace(const std::string& path, const std::string& file,
                           const std::string& contents) {
    const std::string temp = TemporaryFileName(file);
    struct stat old;
    const bool existed = stat(file.c_str(), &old) == 0;
    SetTemporaryFile(temp);
    int error = 0;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
    } else {
        error = WriteAll(fd, contents);
        if (error == 0 && existed && fchmod(fd, old.st_mode & 07777) != 0) error = errno;
        if (error == 0 && fsync(fd) != 0) error = errno;
        if (close(fd) != 0 && error == 0) error = errno;
        if (error == 0 && std::rename(temp.c_str(), file.c_str()) != 0) error = errno;
        if (error != 0) unlink(temp.c_str());
    }
    SetTemporaryFile("");
    if (error != 0) return CannotWrite(path, error);
    const int folder = open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return CannotWrite(path, errno);
    // Some file systems cannot flush a folder (EINVAL); the rename stands all the same.
    if (fsync(folder) != 0 && errno != EINVAL) error = errno;
    close(folder);
    return error ? CannotWrite(path, error) : "";
}

int ReadFileBytes(const std::string& path, size_t most, std::string* contents) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    const int error_of_stat = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error_of_stat != 0) {
        close(fd);
        return error_of_stat;
    }
    // A regular file in one read of its size and a byte more (which shows one that grew),
    // read straight into the text; a pipe or a device in steps until it ends.
    const bool regular = S_ISREG(st.st_mode);
    size_t step = regular ? static_cast<size_t>(st.st_size) + 1 : 65536;
    int error = 0;
    while (contents->size() < most) {
        const size_t have = contents->size();
        const size_t want = step < most - have ? step : most - have;
        contents->resize(have + want);
        const ssize_t got = read(fd, &(*contents)[have], want);
        contents->resize(have + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        // A regular file reads short only at its end.
        if (got <= 0 || (regular && static_cast<size_t>(got) < want)) break;
        step = 65536;
    }
    close(fd);
    return error;
}

std::string WriteFileAtomically(const std::string& path, const std::string& contents) {
    OutputTarget target;
    const std::string error = ResolveOutput(path, &target);
    if (!error.empty()) return "cannot write '" + path + "': " + error;
    if (target.way != kOutputReplace) return WriteInto(path, target, contents);
    return Replace(path, target.file, contents);
}
