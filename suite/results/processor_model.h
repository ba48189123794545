// The processor model people name a processor by ("K6-2", "Athlon XP (Barton)", "Pentium
// III (Coppermine)"), from what CPUID reports of it. One table holds the models; a
// processor it does not know is named as CPUID gives it, never guessed.
#pragma once

#include <string>

// What CPUID reports of a processor, as a run records it and its file keeps it.
struct CpuIdentity {
    std::string vendor;  // "AuthenticAMD"; "" when the processor has no CPUID
    int family = -1, model = -1, stepping = -1;  // -1: not known
    std::string brand;   // the brand string, "" when it has none
    // The second-level cache in KB as CPUID reports it (AMD and VIA: function 0x80000006
    // ECX bits 31..16; Intel: function 2's descriptors, 0 for "no second-level cache");
    // -1: not known (a processor that does not report it, or a file of an earlier version).
    int l2_kb = -1;
    // Intel's brand index, CPUID function 1 EBX bits 7..0 (0: none); -1: not known.
    int brand_index = -1;
};

// The model's name: "K6-2"; where what is known cannot tell two models apart, both ("K6-2+
// or K6-III+" without the cache size); for a processor the table does not know "family F
// model M" followed by its brand string in parentheses where it has one; "" when nothing is
// known.
std::string ProcessorModelName(const CpuIdentity& cpu);
