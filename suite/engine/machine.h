// The machine a run times on: the processor and what CPUID says of it, the time-stamp
// counter, the operating system, the build, and whether the processor is emulated.
#pragma once

#include <cstdint>
#include <string>

#include "core_clock.h"

// How a build finds 3DNow!, as the outputs say it ("3DNow!: no (the programs' 3DNow!
// probe)"): with the probe the benchmark programs use, or CPUID where that is not built in.
constexpr const char* kProbeWords = "the programs' 3DNow! probe";
constexpr const char* kCpuidWords = "CPUID 0x80000001 EDX bit 31";

struct Machine {
    std::string processor;  // the brand string
    std::string vendor;
    // CPUID function 1's signature, with the extended family and model where they apply;
    // the brand string as the processor reports it ("" when it has none).
    bool has_cpuid = false;
    int family = 0, model = 0, stepping = 0;
    std::string brand;
    // The second-level cache in KB as CPUID reports it (L2KbFromDescriptors,
    // L2KbFromExtended), -1 where it does not; the brand index, CPUID function 1 EBX bits
    // 7..0 (Intel's brand index), -1 without CPUID.
    int l2_kb = -1;
    int brand_index = -1;
    bool has_3dnow = false;
    std::string probe;      // how has_3dnow was found, in words (above)
    bool assembly = false;  // assembly kernels (false: portable C++ forms)
    bool emulated = false;
    std::string emulation_evidence;
    std::string os;        // the operating system, with its version
    std::string compiler;  // the compiler that built this program
    bool has_tsc = false;  // the processor has a time-stamp counter (RDTSC)
    double tsc_hz = 0;     // its rate against the clock over the whole run; 0 when none
    // Whether the counter counts core cycles on this processor (CounterCountsCoreCycles).
    bool counter_counts_cycles = false;
    // The chain of dependent adds (cpu/add_chain.h) is x86 code: no clock reference elsewhere.
    bool has_chain = false;
    CoreClock core_clock;  // measured over the run's rounds; hz 0 when not measured
};
Machine ReadMachine();

// Decides from what CPUID and the operating system report whether the program runs on an
// emulated processor. Returns "" when nothing points to emulation, else the evidence.
std::string EmulationEvidence(const std::string& cpuid_vendor, bool hypervisor_bit,
                              const std::string& hypervisor_signature,
                              const std::string& os_vendor);

// Names a processor whose CPUID has no brand string from its vendor and its signature
// (CPUID function 1, EAX): "GenuineIntel family 6 model 5 stepping 2".
std::string ProcessorFromSignature(const std::string& vendor, uint32_t signature);
// The second-level cache in KB from the descriptor bytes of Intel's CPUID function 2
// (EAX, EBX, ECX, EDX of one call; a register with bit 31 set holds none, EAX's low byte
// is the call count): 0 where the only word on it is "no second-level cache", -1 where no
// descriptor names one.
int L2KbFromDescriptors(const uint32_t regs[4]);
// The second-level cache in KB from CPUID function 0x80000006's ECX (bits 31..16), with
// the processors known to report it wrongly corrected.
int L2KbFromExtended(const std::string& vendor, int family, int model, int stepping, uint32_t ecx);
// Family, model and stepping from the signature: the extended family only on base family
// 15, the extended model only on families 6 and 15.
void DecodeSignature(uint32_t signature, int* family, int* model, int* stepping);
