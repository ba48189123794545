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
    std::string json, markdown, images, html, csv;
    std::string compare;  // a saved result to compare with
    std::string label;    // the user's name for the machine or the run; "" when not given
    uint32_t seed = 0;    // the order of the timed runs; from the clock unless given
    bool seed_given = false;
    bool interleaved = true;  // false: every run of one program before the next (--order)
    bool help = false;
    bool no_reference = false;  // count on the kernels' own runs, draw no reference
    bool version = false;
};

// A label is printable ASCII, so that it reads the same in every output and console.
constexpr size_t kMaxLabel = 100;
std::string CheckLabel(const std::string& label);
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
    // CPUID function 1's signature, with the extended family and model where they apply;
    // the brand string as the processor reports it ("" when it has none).
    bool has_cpuid = false;
    int family = 0, model = 0, stepping = 0;
    std::string brand;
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

// ---- Statistics: stats.cpp ----

// A sample is an outlier when it lies more than this many scaled MADs from the median; the
// MAD times kMadToSigma estimates the standard deviation of normally distributed samples.
constexpr double kOutlierScaledMads = 3.0;
constexpr double kMadToSigma = 1.4826;
// A program whose relative MAD exceeds this is flagged as unstable.
constexpr double kUnstableRelativeMad = 0.02;
// Verdicts: the rank test must reject at this level (two-sided), and the interval of the
// ratio at the matching confidence (99 %) must lie wholly beyond a practical threshold.
constexpr double kTestLevel = 0.01;
// The kernels of one run are timed in the same process, round by round, so 0.5 % counts.
constexpr double kPracticalThreshold = 0.005;
// Two separate runs differ by more than their own runs spread: a new process lands on other
// memory, and a shared or virtual machine changes speed between runs. Consecutive runs of
// one build on a two-core virtual machine differed by up to 4 % in median processor time,
// and the 99 % intervals of those differences reached 1.7 % beyond no difference, while
// each run's own five samples lay close together.
constexpr double kBetweenRunsThreshold = 0.02;
// Up to this many samples on both sides together the rank test's distribution is exact.
constexpr int kExactRankTestLimit = 50;

struct Seconds {
    double median = 0, min = 0, max = 0;
    double mad = 0;           // median absolute deviation from the median
    double relative_mad = 0;  // mad / median
    int outliers = 0;         // samples beyond kOutlierScaledMads scaled MADs
};
Seconds Summarize(std::vector<double> samples);
double Median(std::vector<double> samples);
// Why a program's samples (wall time) are unstable, or "" when they are not. `processor`,
// the same runs' processor time where measured, tells what caused it.
std::string InstabilityReason(const Seconds& s, const Seconds* processor = nullptr);

// The Mann-Whitney U of the samples against the base (the pairs in which the sample is
// the larger, ties counting one half) and its two-sided p-value: exact, ties included,
// up to kExactRankTestLimit samples together, else the normal approximation.
struct RankTest {
    double u = 0;
    double p = 1;
    bool exact = false;
};
RankTest MannWhitney(const std::vector<double>& base, const std::vector<double>& samples);

// Two sets of samples of one measure (seconds, or ns per iteration) compared: the ratio of
// their medians, the Hodges-Lehmann interval of the ratio at 1 - kTestLevel confidence,
// the rank test and the verdict. "faster" (the samples take less time) or "slower" only
// when the test rejects and the interval lies wholly beyond `threshold` (kPracticalThreshold
// within one run, kBetweenRunsThreshold between separate runs).
struct SampleComparison {
    int base_count = 0, count = 0;
    double ratio = 0;          // median of the samples / median of the base
    double low = 0, high = 0;  // the interval of the ratio; 0 when the runs are too few
    double u = 0, p = 1;
    bool exact = false;
    double threshold = kPracticalThreshold;
    const char* verdict = "within noise";
    std::string reason;  // why "within noise"
};
void CompareSamples(const std::vector<double>& base, const std::vector<double>& samples,
                    double threshold, SampleComparison* result);
// "KernelX87B is 1.8 % faster than KernelX87A on kRegionWhole (99 % interval 1.1-2.4 %,
// Mann-Whitney p = 0.0079)". `where` is appended to the base's name (" on kRegionWhole").
std::string QuotableNote(const std::string& subject, const std::string& base,
                         const std::string& where, const SampleComparison& c);

// The order of the timed runs of `items` programs in `rounds` rounds: interleaved, each
// round every item once in an order shuffled by a generator seeded with `seed`;
// otherwise every run of item 0, then of item 1, and so on.
std::vector<int> RunSchedule(int items, int rounds, uint32_t seed, bool interleaved);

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
    std::vector<double> processor_samples;  // the thread's processor time in each; empty: none
    Seconds processor_seconds;
    double ns_per_iteration = 0;
    double ticks_per_iteration = 0;    // median ticks / iterations; 0 without a counter
    double relative_speed = 0;  // fastest median on the region / this median
    double outside_share = 0;   // empty-kernel sweep median / this median
    bool matches_reference = false;
    bool compared = true;       // false: drawn without its reference (--no-reference)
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
    SampleComparison test;             // the samples in ns per iteration, base against this run
    bool processor_time = false;       // the test compared processor time, not wall time
    std::string note;                  // the result in words
};

struct Comparison {
    bool given = false;
    std::string file;
    std::string base_processor, base_os;
    bool same_processor = true;
    std::vector<ComparedProgram> programs;
    std::vector<std::string> only_in_base, only_in_run;
    // Every program faster, or every one slower, by about the same factor on the same
    // processor: a warning that the machine's speed may have changed, not the code.
    std::string common_shift;
};

// A saved result (the JSON of an earlier run) as the comparison reads it.
struct BaseProgram {
    std::string program;
    int64_t iterations = 0;
    double median = 0, min = 0, max = 0;  // seconds
    double ticks_per_iteration = 0;       // 0 when null or missing
    std::vector<double> samples;          // seconds; empty in files without them
    std::vector<double> processor_samples;  // the thread's processor time; empty: none
    int picture_matches = -1;             // 1 yes, 0 no, -1 not recorded
};
struct Baseline {
    std::string file, processor, os;
    std::vector<BaseProgram> programs;  // the available ones
    // What a merge also reads; files of older versions lack some of it.
    std::string label;          // "" when none was given
    std::string suite_version;  // "" when not recorded
    std::string kernels;        // "assembly", "portable" or "" when not recorded
    bool emulated = false;
    std::string emulation_evidence;
    double tsc_hz = 0;          // 0 when none or not recorded
    std::string cpuid;          // "AuthenticAMD family 5 model 8 stepping 12", or ""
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
// Reads and checks a saved result, whatever programs it has. Returns "" or a message.
std::string LoadResultFile(const std::string& path, Baseline* result);

// One kernel against another on the same region in this run, by their seconds.
struct KernelComparison {
    int region = 0, kernel = 0, base_kernel = 0;
    SampleComparison test;
    bool processor_time = false;  // the test compared processor time, not wall time
    std::string note;
};

struct Report {
    Machine machine;
    Options options;
    std::string affinity;  // what was done to keep the run on one processor
    int nothing_runs = 0;
    Seconds nothing[kRegionCount];  // the empty-kernel sweep per region
    bool region_measured[kRegionCount] = {false, false};
    std::vector<CaseResult> cases;
    std::vector<PairDifference> differences;
    std::vector<KernelComparison> kernel_comparisons;
    Comparison comparison;
};

// The kernels of each precision against each other, and each 3DNow! kernel against x87a,
// on each region where both were timed.
void CompareKernels(Report* report);

Comparison CompareWithBaseline(const Report& report, const Baseline& base);

// bench-suite merge FILE FILE ... [--markdown F] [--html F] [--csv F] [--base LABEL|FILE]:
// argv[0] is "merge". Returns the exit code: 0, 1 when an output could not be written, 2
// for bad options or input (then nothing is written).
int RunMerge(int argc, char** argv);

std::string ProgramName(int kernel, int region);
std::string FormatTable(const Report& report);
std::string FormatMarkdown(const Report& report);
std::string FormatJson(const Report& report);
// One line per program: label, processor, program, kernel, view, availability, the
// figures and whether the picture matched (csv.cpp).
std::string FormatCsv(const Report& report);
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
// Family, model and stepping from the signature: the extended family only on base family
// 15, the extended model only on families 6 and 15.
void DecodeSignature(uint32_t signature, int* family, int* model, int* stepping);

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
// The processor time this thread has used, in seconds, where the system counts it finely
// (Linux: CLOCK_THREAD_CPUTIME_ID); -1 where it does not. Its name for the outputs, "" for
// none. Unlike the clock it leaves out the time other processes held the processor.
double ThreadProcessorSeconds();
extern const char* const kProcessorClockName;

enum PathKind { kPathMissing, kPathFile, kPathFolder };
PathKind KindOfPath(const std::string& path);
bool IsPathSeparator(char c);
// Creates a new file in `folder` and removes it again. Returns "" or the system's reason.
std::string TryCreateFileIn(const std::string& folder);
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

// The operating system's own description of the processor: the value of a /proc/cpuinfo
// field ("model name", "vendor_id") on Linux, "" where the system has none.
std::string SystemCpuField(const char* key);
