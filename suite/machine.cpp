// What the suite reports about the machine: the processor, 3DNow!, the time-stamp
// counter, the operating system, the build, and whether the processor is emulated (then
// the times say nothing about real hardware).
#include <cstring>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/utsname.h>
#endif

#include "suite.h"
#include "tsc.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define SUITE_X86 1
#endif

#if __has_include("has3dnow.h")
#include "has3dnow.h"
#define SUITE_HAS_PROBE 1
#endif

// The value of the first "key : value" line of /proc/cpuinfo with this key.
static std::string CpuinfoField(const char* key) {
    // A missing file leaves the stream failed, so the loop does not run and the result is "".
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    const size_t key_length = std::strlen(key);
    while (std::getline(in, line)) {
        // This is a prefix match, and the first matching line (the first processor listed) gives
        // the value.
        if (line.compare(0, key_length, key) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The value starts after the colon and any blanks; a line with nothing after them gives
        // "".
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? "" : line.substr(start);
    }
    return "";
}

static std::string Trimmed(std::string text) {
    // Only spaces are trimmed; an empty or all-space text gives "".
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

bool HasTsc() {
#if defined(SUITE_X86)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // False when leaf 1 cannot be read; otherwise EDX bit 4.
    return __get_cpuid(1, &a, &b, &c, &d) && ((d >> 4) & 1u);
#else
    return false;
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
        // A value that opens with a quote loses its first and last characters.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\''))
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

static std::string OperatingSystem() {
#if defined(_WIN32)
    OSVERSIONINFOA v;
    std::memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return "Windows";
    char text[160];
    // Windows 95, 98 and ME report their build in the low word only.
    const unsigned long build =
        v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? (v.dwBuildNumber & 0xFFFFu) : v.dwBuildNumber;
    // One byte is held back, and it is set by hand below, because _snprintf leaves the text
    // unterminated when it truncates.
    _snprintf(text, sizeof text - 1, "Windows %s%lu.%lu build %lu %s",
              v.dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT " : "", v.dwMajorVersion,
              v.dwMinorVersion, build, v.szCSDVersion);
    text[sizeof text - 1] = '\0';
    // Trimming removes the trailing space left when szCSDVersion is empty.
    return Trimmed(text);
#else
    struct utsname u;
    // When uname fails, the kernel description is just "unknown".
    std::string kernel = uname(&u) == 0
                             ? std::string(u.sysname) + " " + u.release + " " + u.machine
                             : "unknown";
    const std::string name = OsReleaseField("PRETTY_NAME");
    // The distribution's name comes first when /etc/os-release has one, followed by the kernel
    // description.
    return name.empty() ? kernel : name + ", " + kernel;
#endif
}

static std::string Compiler() {
#if defined(__clang__)
    // The compiler's version macro is a string literal, joined to the name at compile time.
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown";
#endif
}

// An empty result means no evidence was found, and ReadMachine then counts the processor as not
// emulated.
std::string EmulationEvidence(const std::string& cpuid_vendor, bool hypervisor_bit,
                              const std::string& hypervisor_signature,
                              const std::string& os_vendor) {
    // QEMU's software emulation (TCG) signs the hypervisor leaf with this text, in the
    // user-mode emulator as in a full system.
    if (hypervisor_bit && hypervisor_signature == "TCGTCGTCGTCG")
        return "CPUID hypervisor signature TCGTCGTCGTCG (QEMU software emulation)";
    // The user-mode emulator shows the host's /proc/cpuinfo next to its modelled CPUID.
    if (!cpuid_vendor.empty() && !os_vendor.empty() && cpuid_vendor != os_vendor)
        return "CPUID vendor " + cpuid_vendor + " differs from the operating system's " +
               os_vendor;
    return "";
}

Machine ReadMachine() {
    Machine m;
#if defined(BENCH_PORTABLE_KERNELS)
    m.assembly = false;
#else
    m.assembly = true;
#endif
    std::string vendor, signature;
    bool hypervisor = false;
    bool cpuid_3dnow = false;
#if defined(SUITE_X86)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 0's vendor text lies in EBX, EDX, ECX in that order, 12 characters; the zeroed 13th
    // byte ends the string.
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        char text[13] = {};
        std::memcpy(text, &b, 4);
        std::memcpy(text + 4, &d, 4);
        std::memcpy(text + 8, &c, 4);
        vendor = text;
    }
    // Leaf 1's ECX bit 31 is the hypervisor bit, and only then is the hypervisor leaf read.
    if (__get_cpuid(1, &a, &b, &c, &d)) hypervisor = (c >> 31) & 1u;
    if (hypervisor) {
        __cpuid(0x40000000u, a, b, c, d);
        char text[13] = {};
        std::memcpy(text, &b, 4);
        std::memcpy(text + 4, &c, 4);
        // The hypervisor signature's order is EBX, ECX, EDX, unlike leaf 0's.
        std::memcpy(text + 8, &d, 4);
        signature = text;
    }
    // The brand string needs leaves 0x80000002 to 0x80000004: three times 16 bytes, plus a zero
    // terminator.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned i = 0; i < 3; ++i) {
            unsigned r[4];
            __cpuid(0x80000002u + i, r[0], r[1], r[2], r[3]);
            std::memcpy(brand + 16 * i, r, 16);
        }
        m.processor = Trimmed(brand);
    }
    // The extended leaf's EDX bit 31 serves as the 3DNow! answer when no probe is built in.
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) cpuid_3dnow = (d >> 31) & 1u;
#endif
    // When CPUID gives no brand, as off x86, /proc/cpuinfo's "model name" is the fallback, then
    // "unknown".
    if (m.processor.empty()) m.processor = CpuinfoField("model name");
    if (m.processor.empty()) m.processor = "unknown";
    m.vendor = vendor.empty() ? CpuinfoField("vendor_id") : vendor;
#if defined(SUITE_HAS_PROBE)
    // The probe, when its header is present, takes precedence over CPUID, and m.probe records
    // which test answered.
    m.has_3dnow = Has3DNow() != 0;
    m.probe = "Has3DNow()";
#else
    m.has_3dnow = cpuid_3dnow;
    m.probe = "CPUID 0x80000001 EDX bit 31";
#endif
    (void)cpuid_3dnow;
    // Off x86 the CPUID vendor is empty, so only a non-empty CPUID vendor is compared with
    // /proc/cpuinfo's vendor_id.
    m.emulation_evidence = EmulationEvidence(vendor, hypervisor, signature,
                                             CpuinfoField("vendor_id"));
    m.emulated = !m.emulation_evidence.empty();
    m.os = OperatingSystem();
    m.compiler = Compiler();
    m.has_tsc = HasTsc();
    return m;
}
