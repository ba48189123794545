// What differs between the systems (suite_posix.cpp, suite_win32.cpp) and the files the
// suite reads (input_file.cpp): text, the clocks, paths, atomic writes and bounded reads.
// Everything returns "" or a message; nothing throws.
#pragma once

#include <cstddef>
#include <string>

// printf-style text with the C library's formatter. The suite's formats (%d, %s, %.Nf,
// %.9g, %04x) read alike on every system; 64-bit integers go through std::to_string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One number as Format(format, value) writes it, the same text, made faster for "%.Nf"
// and "%.Ng" (N from 0 to 9): the figures of outputs that hold thousands of them.
std::string FormatNumber(const char* format, double value);
// Standard output and standard error: UTF-8 text with '\n' line ends. On Windows a
// console gets it in its output code page (a character it lacks as '?'), a file or a
// pipe as UTF-8.
void WriteOutput(const std::string& text);
void WriteError(const std::string& text);
// Gives the memory the process has freed back to the system where the C library keeps it
// (glibc: malloc_trim), so that one large output after another does not add up in the
// process's size; elsewhere nothing.
void ReleaseFreeMemory();
// Calls work(context, i) once for every i below `count`, spread over the processors this
// process may use, and returns when every call has returned. Each call must write only
// what belongs to its own i, so that the outcome does not depend on the order. Threads
// are used where the compiler guards function-local statics for them (Linux); elsewhere
// (the Windows program and the static Pentium build, which leave that out) the calls are
// made one after another.
void ForEachIndex(size_t count, void (*work)(void* context, size_t index), void* context);
// The same with a function object: each(i) for every i below `count`.
template <typename Each>
void ForEachIndexOf(size_t count, const Each& each) {
    ForEachIndex(count, [](void* context, size_t i) { (*static_cast<const Each*>(context))(i); },
                 const_cast<void*>(static_cast<const void*>(&each)));
}
// Text from the command line as UTF-8. POSIX systems pass the arguments' bytes as they
// are (the suite then requires UTF-8); on Windows they come in the system's code page and
// are converted.
std::string CommandLineText(const std::string& argument);

// A monotonic clock, in seconds from an arbitrary start, and its name for the outputs.
double ClockSeconds();
extern const char* const kClockName;
// The processor time this thread has used, in seconds, where the system counts it finely
// (Linux: CLOCK_THREAD_CPUTIME_ID); -1 where it does not. Its name for the outputs, "" for
// none. Unlike the clock it leaves out the time other processes held the processor.
double ThreadProcessorSeconds();
extern const char* const kProcessorClockName;
// The clocks in the words of the people who read the outputs; the files name them by the
// system's names above too.
constexpr const char* kClockWords = "the system's monotonic clock";
constexpr const char* kProcessorClockWords = "the thread's processor time";

enum PathKind { kPathMissing, kPathFile, kPathFolder };
PathKind KindOfPath(const std::string& path);
bool IsPathSeparator(char c);
// The name WriteFileAtomically first writes a replacement of `file` under, beside it:
// "results.json.tmp-4711". (On Windows the old file's backup name is as long.)
std::string TemporaryFileName(const std::string& file);
// Creates the file `path`, which must not exist, and removes it again: the one sure test
// that a file of that name can be made there (the folder is writable, the name is not
// too long for the file system). Returns "" or the system's reason.
std::string TryCreateFile(const std::string& path);
// Creates the folder; one that exists already is fine. Returns "" or the system's reason.
std::string CreateFolder(const std::string& folder);

// Keeps this thread on the processor it runs on, where the system allows it without
// privileges. Returns what was done, for the outputs: "pinned to processor 1", or
// "not pinned: " and the reason.
std::string PinToCurrentProcessor();

// The operating system's name and version: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0
// x86_64", "Windows 4.10 build 2222 A".
std::string OperatingSystemName();

// Ctrl-C and termination remove the temporary file being written (or the probe file
// being tried), then end the program as the signal would.
void RemoveTemporaryFileOnInterrupt();
// While `on`, the first Ctrl-C (Ctrl-C or Ctrl-Break on Windows) only asks the run to stop
// (InterruptRequested), so that the render under way finishes and what was measured is
// written; the second, or any once it is off again, ends the program as
// RemoveTemporaryFileOnInterrupt does. The first is acknowledged at once, by the handler
// itself, with kStopAfterRenderNote on standard error: a render can take minutes on an
// old machine, and a Ctrl-C that seems unheard gets pressed again.
void FinishRenderOnInterrupt(bool on);
// The acknowledgement, after a line end on a terminal: the status line being rewritten
// there (with the "^C" the terminal echoes) stays, and the note starts a line of its own.
constexpr char kStopAfterRenderNote[] = "bench-suite: stopping after this render; Ctrl-C again to stop now";
bool InterruptRequested();
// Ends the program as the interrupt would have: the status a shell shows for Ctrl-C.
void StopAsInterrupted();
// Whether standard error is a terminal (a console window on Windows).
bool ErrorIsTerminal();

// The operating system's own description of the processor: the value of a /proc/cpuinfo
// field ("model name", "vendor_id") on Linux, "" where the system has none.
std::string SystemCpuField(const char* key);

// How an output (--json, --markdown, --html, each PNG of --images) is written.
enum OutputWay {
    kOutputReplace,   // a regular file, or a new one: replaced atomically
    kOutputDirect,    // an existing device, FIFO, socket or terminal: written straight into
    kOutputStandard,  // "-", or the very file standard output already is
};
struct OutputTarget {
    OutputWay way = kOutputReplace;
    // The file written: for a replacement, the one at the end of any symbolic links (it
    // may not exist yet); otherwise the path as given.
    std::string file;
};
// Decides where and how `path` is written, without touching anything. Returns "" or a
// message (a folder, a loop of links).
std::string ResolveOutput(const std::string& path, OutputTarget* target);
// Whether this process may write into an existing file or device. Returns "" or the
// system's reason.
std::string CanWriteInto(const std::string& file);

// Writes where the path points (ResolveOutput): a regular or new file through a temporary
// file beside it, flushed to the disk and moved into place, so a failed or interrupted
// write leaves the target as it was and no partial file under its name; a symbolic link
// keeps pointing to the file it resolves to, which is replaced; a device, FIFO or standard
// output is written straight into and never replaced. Returns "" or a message naming the
// file and the system's reason.
std::string WriteFileAtomically(const std::string& path, const std::string& contents);

// The bytes of the file at `path`, at most `most` of them, appended to *contents. Returns
// 0 or the system's error number (a folder: EISDIR, or whatever error opening it gives).
int ReadFileBytes(const std::string& path, size_t most, std::string* contents);
// Reads a file the user names, whole, when it holds at most `limit` bytes: a regular file,
// a pipe or a FIFO. A folder, an unreadable file or one larger than the limit (an endless
// one such as /dev/zero included) gets a message naming the file and the problem, and
// `contents` is left empty. Returns "" or that message; never throws.
std::string ReadInputFile(const std::string& path, size_t limit, std::string* contents);
