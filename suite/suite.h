// bench-suite: every kernel the processor can execute, on both regions, drawn headless into
// memory by the programs' own sweep, timed, checked against the reference pictures and
// compared. Shared declarations of the suite's source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "escape_kernel.h"
#include "region.h"

extern "C" EscapeKernel KernelNothing;

// The four kernels, in the order the table lists them. The two of one precision sit next
// to each other: x87 (0, 1) and 3DNow! (2, 3).
constexpr int kKernelCount = 4;
struct KernelName {
    const char* short_name;      // the program's name without "bench-" and the region
    const char* kernel;          // the kernel's name in code
    const char* reference;       // the kernel whose picture this one must match
    bool is_3dnow;
};
extern const KernelName kKernelNames[kKernelCount];

constexpr int kRegionCount = 2;
struct RegionName {
    const char* short_name;  // "detail", "whole"
    const char* name;        // "kRegionDetail", "kRegionWhole"
    Region region;
};
extern const RegionName kRegionNames[kRegionCount];

// Defaults: a full run on a current x86-64 processor stays under a minute. Under an
// emulator every render is tens of times slower and the times mean nothing, so there a
// run only draws and checks each picture once.
constexpr int kDefaultRuns = 5;
constexpr int kDefaultWarmup = 1;
constexpr int kEmulatedRuns = 1;
constexpr int kEmulatedWarmup = 0;
// The empty-kernel sweep takes a few milliseconds; it is timed at least this many times.
constexpr int kMinNothingRuns = 25;

struct Options {
    int runs = kDefaultRuns;
    int warmup = kDefaultWarmup;
    bool runs_given = false;
    bool warmup_given = false;
    bool kernels[kKernelCount] = {true, true, true, true};
    bool regions[kRegionCount] = {true, true};
    std::string json, markdown, images, html;
    std::string compare;  // a saved result to compare with
    bool help = false;
    bool version = false;
};

// Parses the command line. Returns "" or a message naming what is wrong.
std::string ParseOptions(int argc, char** argv, Options* options);
// Checks that every output file and the image folder can be written, without leaving
// anything behind. Returns "" or a message.
std::string CheckOutputs(const Options& options);
// Creates the image folder if it does not exist yet. Returns "" or a message.
std::string MakeImageFolder(const std::string& folder);
const char* UsageText();
// The suite's version: the project's, with the commit of a build from a checkout
// ("1.0.0+g3163d04"). Shown by --version and recorded in every result file.
extern const char kSuiteVersion[];

struct Machine {
    std::string processor;  // the brand string
    std::string vendor;
    bool has_3dnow = false;
    std::string probe;      // how has_3dnow was found
    bool assembly = false;  // assembly kernels (false: portable C++ forms)
    bool emulated = false;
    std::string emulation_evidence;
    std::string os;        // the operating system, with its version
    std::string compiler;  // the compiler that built this program
    bool has_tsc = false;  // the processor has a time-stamp counter (RDTSC)
    double tsc_hz = 0;     // its rate against the clock over the whole run; 0 when none
};
Machine ReadMachine();

// Decides from what CPUID and the operating system report whether the program runs on an
// emulated processor. Returns "" when nothing points to emulation, else the evidence.
std::string EmulationEvidence(const std::string& cpuid_vendor, bool hypervisor_bit,
                              const std::string& hypervisor_signature,
                              const std::string& os_vendor);

struct Seconds {
    double median = 0, min = 0, max = 0;
};
Seconds Summarize(std::vector<double> samples);
double Median(std::vector<double> samples);

// The picture as a 32-bit display shows it: 640 x 480 pixels of three bytes each, in
// memory order (blue, green, red).
typedef std::vector<unsigned char> Picture;
constexpr size_t kPictureBytes = 3u * kScreenWidth * kScreenHeight;

struct CaseResult {
    int kernel = 0, region = 0;
    bool available = false;
    std::string reason;       // why not, when unavailable
    int64_t iterations = 0;   // passes over the picture, from the reference results
    Seconds seconds;
    std::vector<double> samples;       // every timed run's seconds, in run order
    std::vector<double> tick_samples;  // the time-stamp counter's ticks over each of them
    double ns_per_iteration = 0;
    double ticks_per_iteration = 0;    // median ticks / iterations; 0 without a counter
    double relative_speed = 0;  // fastest median on the region / this median
    double outside_share = 0;   // empty-kernel sweep median / this median
    bool matches_reference = false;
    Picture picture;            // the kernel's picture; the reference's when unavailable
};

struct PairDifference {
    int region = 0;
    int first_kernel = 0;  // the pair is first_kernel and first_kernel + 1
    int64_t pixels = 0;
    bool from_models = false;  // the 3DNow! pair drawn by the models
    std::string note;
};

// One program of a comparison with a saved result: ns per iteration (median and the range
// of the samples) and ticks per iteration on both sides.
struct ComparedProgram {
    std::string program;
    double base_ns = 0, base_ns_min = 0, base_ns_max = 0;
    double ns = 0, ns_min = 0, ns_max = 0;
    double base_ticks = 0, ticks = 0;  // 0 where a side has no counter
    std::string verdict;               // "faster", "slower" or "within noise"
};

struct Comparison {
    bool given = false;
    std::string file;
    std::string base_processor, base_os;
    bool same_processor = true;
    std::vector<ComparedProgram> programs;
    std::vector<std::string> only_in_base, only_in_run;
};

// A saved result (the JSON of an earlier run) as the comparison reads it.
struct BaseProgram {
    std::string program;
    int64_t iterations = 0;
    double median = 0, min = 0, max = 0;  // seconds
    double ticks_per_iteration = 0;       // 0 when null or missing
};
struct Baseline {
    std::string file, processor, os;
    std::vector<BaseProgram> programs;  // the available ones
};

// Reads a file the user names, whole, when it holds at most `limit` bytes: a regular file,
// a pipe or a FIFO. A folder, an unreadable file or one larger than the limit (an endless
// one such as /dev/zero included) gets a message naming the file and the problem, and
// `contents` is left empty. Returns "" or that message; never throws.
std::string ReadInputFile(const std::string& path, size_t limit, std::string* contents);
// What the suite reads of a saved result at most: a result of thousands of runs per
// program still holds less than a tenth of it.
constexpr size_t kMaxResultFileBytes = 4u << 20;

// Reads and checks a saved result. `programs` are the programs this run will time; a base
// that shares none of them is refused. Returns "" or a message naming the problem.
std::string LoadBaseline(const std::string& path, const std::vector<std::string>& programs,
                         Baseline* base);
// "faster" or "slower" only when the two ranges of ns per iteration do not overlap.
const char* Verdict(double base_min, double base_max, double min, double max);

struct Report {
    Machine machine;
    Options options;
    int nothing_runs = 0;
    Seconds nothing[kRegionCount];  // the empty-kernel sweep per region
    bool region_measured[kRegionCount] = {false, false};
    std::vector<CaseResult> cases;
    std::vector<PairDifference> differences;
    Comparison comparison;
};

Comparison CompareWithBaseline(const Report& report, const Baseline& base);

std::string ProgramName(int kernel, int region);
std::string FormatTable(const Report& report);
std::string FormatMarkdown(const Report& report);
std::string FormatJson(const Report& report);
// The pictures an HTML report embeds: each program's, then the marked differences.
struct NamedPng {
    std::string title;  // what the picture shows
    std::string png;    // the encoded file
};
std::string FormatHtml(const Report& report, const std::vector<NamedPng>& pictures);

// Marks where two pictures differ: red where they differ, elsewhere the first picture at a
// quarter of its brightness.
Picture DifferencePicture(const Picture& first, const Picture& second, int64_t* differing);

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
// True when one of --json, --markdown and --html goes to standard output: the table then
// goes to standard error.
bool OutputOnStandardOutput(const Options& options);

// Both write where the path points (ResolveOutput): a regular or new file through a
// temporary file beside it, flushed to the disk and moved into place, so a failed or
// interrupted write leaves the target as it was and no partial file under its name; a
// symbolic link keeps pointing to the file it resolves to, which is replaced; a device,
// FIFO or standard output is written straight into and never replaced. Return "" or a
// message naming the file and the system's reason.
std::string WriteFileAtomically(const std::string& path, const std::string& contents);
std::string WritePngAtomically(const std::string& path, const Picture& picture);

// The picture as a PNG file's bytes: 8-bit RGB, the same bytes on every system.
std::string EncodePng(const Picture& picture);

// Names a processor whose CPUID has no brand string from its vendor and its signature
// (CPUID function 1, EAX): "GenuineIntel family 6 model 5 stepping 2".
std::string ProcessorFromSignature(const std::string& vendor, uint32_t signature);

// ---- What differs between the systems: suite_posix.cpp and suite_win32.cpp ----

// printf-style text with the C library's formatter. The suite's formats (%d, %s, %.Nf,
// %.9g, %04x) read alike on every system; 64-bit integers go through std::to_string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard output and standard error, as plain ASCII text with '\n' line ends.
void WriteOutput(const std::string& text);
void WriteError(const std::string& text);

// A monotonic clock, in seconds from an arbitrary start, and its name for the outputs.
double ClockSeconds();
extern const char* const kClockName;

enum PathKind { kPathMissing, kPathFile, kPathFolder };
PathKind KindOfPath(const std::string& path);
bool IsPathSeparator(char c);
// Creates a new file in `folder` and removes it again. Returns "" or the system's reason.
std::string TryCreateFileIn(const std::string& folder);
// Creates the folder; one that exists already is fine. Returns "" or the system's reason.
std::string CreateFolder(const std::string& folder);

// The operating system's name and version: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0
// x86_64", "Windows 4.10 build 2222 A".
std::string OperatingSystemName();

// Ctrl-C and termination remove the temporary file being written (or the probe file
// being tried), then end the program as the signal would.
void RemoveTemporaryFileOnInterrupt();

// The operating system's own description of the processor: the value of a /proc/cpuinfo
// field ("model name", "vendor_id") on Linux, "" where the system has none.
std::string SystemCpuField(const char* key);
