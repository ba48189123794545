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
};

// The model's name: "K6-2", or for a processor the table does not know "family F model M"
// followed by its brand string in parentheses where it has one; "" when nothing is known.
std::string ProcessorModelName(const CpuIdentity& cpu);
