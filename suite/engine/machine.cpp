// What the suite reports about the machine: the processor, 3DNow!, the time-stamp
// counter, the operating system, the build, and whether the processor is emulated (then
// the times say nothing about real hardware).
#include <cstring>

#include "machine.h"

#include "add_chain.h"

#include "system.h"
#include "tsc.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define SUITE_X86 1
#endif

#if __has_include("has3dnow.h")
#include "has3dnow.h"
#define SUITE_HAS_PROBE 1
#endif

static std::string Trimmed(std::string text) {
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    const size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

void DecodeSignature(uint32_t signature, int* family, int* model, int* stepping) {
    // The extended family counts only when the base family is 15; the extended model only
    // for families 6 and 15 (Intel's and AMD's rule alike).
    const uint32_t base_family = (signature >> 8) & 0xFu;
    uint32_t f = base_family, m = (signature >> 4) & 0xFu;
    if (base_family == 0xFu) f += (signature >> 20) & 0xFFu;
    if (base_family == 0x6u || base_family == 0xFu) m += ((signature >> 16) & 0xFu) << 4;
    *family = static_cast<int>(f);
    *model = static_cast<int>(m);
    *stepping = static_cast<int>(signature & 0xFu);
}

std::string ProcessorFromSignature(const std::string& vendor, uint32_t signature) {
    int family = 0, model = 0, stepping = 0;
    DecodeSignature(signature, &family, &model, &stepping);
    return (vendor.empty() ? std::string("unknown vendor") : vendor) + " family " +
           std::to_string(family) + " model " + std::to_string(model) + " stepping " +
           std::to_string(stepping);
}

int L2KbFromDescriptors(const uint32_t regs[4]) {
    // The descriptors that name a second-level cache, with its size in KB: AP-485, "Intel
    // Processor Identification and the CPUID Instruction", and the CPUID pages of Intel's
    // Software Developer's Manual, volume 2A. 0x40 says there is none; 0x49 is a second-
    // or a third-level cache depending on the processor, and is left out.
    static const struct {
        uint8_t descriptor;
        int kb;
    } kL2[] = {
        {0x1D, 128},  {0x21, 256},  {0x24, 1024}, {0x39, 128},  {0x3A, 192},  {0x3B, 128},
        {0x3C, 256},  {0x3D, 384},  {0x3E, 512},  {0x41, 128},  {0x42, 256},  {0x43, 512},
        {0x44, 1024}, {0x45, 2048}, {0x48, 3072}, {0x4E, 6144}, {0x78, 1024}, {0x79, 128},
        {0x7A, 256},  {0x7B, 512},  {0x7C, 1024}, {0x7D, 2048}, {0x7F, 512},  {0x80, 512},
        {0x82, 256},  {0x83, 512},  {0x84, 1024}, {0x85, 2048}, {0x86, 512},  {0x87, 1024},
    };
    int kb = -1;
    bool none = false, elsewhere = false;  // 0x40; 0xFF: the caches are given by function 4
    for (int r = 0; r < 4; ++r) {
        if (regs[r] & 0x80000000u) continue;
        for (int byte = r == 0 ? 1 : 0; byte < 4; ++byte) {
            const uint8_t d = static_cast<uint8_t>(regs[r] >> (8 * byte));
            if (d == 0x40) none = true;
            if (d == 0xFF) elsewhere = true;
            for (const auto& e : kL2)
                if (e.descriptor == d && e.kb > kb) kb = e.kb;
        }
    }
    return kb < 0 && none && !elsewhere ? 0 : kb;
}

int L2KbFromExtended(const std::string& vendor, int family, int model, int stepping, uint32_t ecx) {
    int kb = static_cast<int>(ecx >> 16);
    // The corrections Linux makes (arch/x86/kernel/cpu/amd.c and centaur.c), after the AMD
    // Duron revision guide and VIA's C3 datasheets: the Duron's first stepping reports
    // 1 KB for its 64 KB; the VIA C3 Samuel 2 and Ezra (family 6 models 7 and 8) give the
    // size 8 bits higher up; the Nehemiah's stepping 1 reports 65 KB for 64 KB.
    if (vendor == "AuthenticAMD" && family == 6 && model == 3 && stepping == 0) kb = 64;
    if (vendor == "CentaurHauls" && family == 6 && (model == 7 || model == 8)) kb >>= 8;
    if (vendor == "CentaurHauls" && family == 6 && model == 9 && stepping == 1 && kb == 65) kb = 64;
    return kb;
}

bool HasTsc() {
#if defined(SUITE_X86)
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && ((d >> 4) & 1u);
#else
    return false;
#endif
}

static std::string Compiler() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "unknown";
#endif
}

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
    bool has_signature = false;
    uint32_t cpu_signature = 0;
#if defined(SUITE_X86)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        char text[13] = {};
        std::memcpy(text, &b, 4);
        std::memcpy(text + 4, &d, 4);
        std::memcpy(text + 8, &c, 4);
        vendor = text;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        hypervisor = (c >> 31) & 1u;
        has_signature = true;
        cpu_signature = a;
        m.brand_index = static_cast<int>(b & 0xFFu);
    }
    if (hypervisor) {
        __cpuid(0x40000000u, a, b, c, d);
        char text[13] = {};
        std::memcpy(text, &b, 4);
        std::memcpy(text + 4, &c, 4);
        std::memcpy(text + 8, &d, 4);
        signature = text;
    }
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned i = 0; i < 3; ++i) {
            unsigned r[4];
            __cpuid(0x80000002u + i, r[0], r[1], r[2], r[3]);
            std::memcpy(brand + 16 * i, r, 16);
        }
        m.processor = Trimmed(brand);
        m.brand = m.processor;
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) cpuid_3dnow = (d >> 31) & 1u;
    if (has_signature) DecodeSignature(cpu_signature, &m.family, &m.model, &m.stepping);
    // Intel's second-level cache from function 2's descriptors; where they name none, and on
    // the other vendors, from function 0x80000006 where the processor has it.
    if (vendor == "GenuineIntel" && static_cast<unsigned>(__get_cpuid_max(0, nullptr)) >= 2) {
        unsigned r[4];
        __cpuid(2, r[0], r[1], r[2], r[3]);
        const uint32_t regs[4] = {r[0], r[1], r[2], r[3]};
        m.l2_kb = L2KbFromDescriptors(regs);
    }
    if (m.l2_kb < 0 && has_signature &&
        static_cast<unsigned>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000006u) {
        __cpuid(0x80000006u, a, b, c, d);
        m.l2_kb = L2KbFromExtended(vendor, m.family, m.model, m.stepping, c);
    }
#endif
    if (m.processor.empty()) m.processor = SystemCpuField("model name");
    // The Pentium II and III and older processors have no brand string.
    if (m.processor.empty() && has_signature) m.processor = ProcessorFromSignature(vendor, cpu_signature);
    if (m.processor.empty()) m.processor = "unknown";
    m.has_cpuid = has_signature;
    m.vendor = vendor.empty() ? SystemCpuField("vendor_id") : vendor;
#if defined(SUITE_HAS_PROBE)
    m.has_3dnow = Has3DNow() != 0;
    m.probe = kProbeWords;
#else
    m.has_3dnow = cpuid_3dnow;
    m.probe = kCpuidWords;
#endif
    (void)cpuid_3dnow;
    m.emulation_evidence = EmulationEvidence(vendor, hypervisor, signature,
                                             SystemCpuField("vendor_id"));
    m.emulated = !m.emulation_evidence.empty();
    m.os = OperatingSystemName();
    m.compiler = Compiler();
    m.has_tsc = HasTsc();
    m.has_chain = HasAddChain();
    m.core_clock.cycles_per_add = AddChainCyclesPerAdd(m.vendor.c_str(), m.family, m.model);
    m.counter_counts_cycles = CounterCountsCoreCycles(m.vendor.c_str(), m.family, m.model);
    return m;
}
