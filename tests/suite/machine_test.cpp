// The machine: emulator detection from what CPUID and the system report, and the
// processor named from its signature where it has no brand string.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine.h"

namespace {

TEST(SuiteMachine, EmulationEvidenceFromCpuidAndTheSystem) {
    const struct {
        const char* what;
        const char* vendor;
        bool hypervisor_bit;
        const char* signature;
        const char* os_vendor;
        bool emulated;
    } cases[] = {
        {"QEMU user-mode on an Intel host", "AuthenticAMD", true, "TCGTCGTCGTCG", "GenuineIntel", true},
        {"QEMU software emulation, same vendor", "AuthenticAMD", true, "TCGTCGTCGTCG", "AuthenticAMD", true},
        {"KVM guest: real processor", "GenuineIntel", true, "KVMKVMKVM", "GenuineIntel", false},
        {"bare metal", "AuthenticAMD", false, "", "AuthenticAMD", false},
        {"signature without the hypervisor bit is not read", "GenuineIntel", false, "TCGTCGTCGTCG", "GenuineIntel", false},
        {"CPUID vendor differs from the system's", "AuthenticAMD", false, "", "GenuineIntel", true},
        {"no /proc/cpuinfo", "GenuineIntel", false, "", "", false},
        {"no CPUID", "", false, "", "GenuineIntel", false},
    };
    for (const auto& c : cases) {
        const std::string evidence =
            EmulationEvidence(c.vendor, c.hypervisor_bit, c.signature, c.os_vendor);
        EXPECT_EQ(!evidence.empty(), c.emulated) << c.what << ": '" << evidence << "'";
    }
}

TEST(SuiteMachine, ProcessorWithoutBrandStringNamedFromItsSignature) {
    const struct {
        const char* vendor;
        uint32_t signature;  // CPUID function 1, EAX
        const char* name;
    } cases[] = {
        {"GenuineIntel", 0x00000543u, "GenuineIntel family 5 model 4 stepping 3"},   // Pentium MMX
        {"GenuineIntel", 0x00000652u, "GenuineIntel family 6 model 5 stepping 2"},   // Pentium II
        {"GenuineIntel", 0x000006B1u, "GenuineIntel family 6 model 11 stepping 1"},  // Pentium III
        {"GenuineIntel", 0x000206A7u, "GenuineIntel family 6 model 42 stepping 7"},  // extended model
        {"AuthenticAMD", 0x0000058Cu, "AuthenticAMD family 5 model 8 stepping 12"},  // K6-2
        {"AuthenticAMD", 0x00020FB1u, "AuthenticAMD family 15 model 43 stepping 1"}, // Athlon 64 X2
        {"AuthenticAMD", 0x00100F42u, "AuthenticAMD family 16 model 4 stepping 2"},  // Phenom II
        {"AuthenticAMD", 0x00F50581u, "AuthenticAMD family 5 model 8 stepping 1"},   // extended fields ignored
        {"", 0x00000652u, "unknown vendor family 6 model 5 stepping 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessorFromSignature(c.vendor, c.signature), c.name) << std::hex << c.signature;
    }
}

}  // namespace
