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

// The second-level cache from Intel's CPUID function 2 descriptors (AP-485): the
// descriptor that names it wherever it sits, registers with bit 31 set skipped, EAX's low
// byte (the call count) no descriptor, and 0x40 "no second-level cache" only where no
// other descriptor names one (else it says there is no third-level cache).
TEST(SuiteMachine, SecondLevelCacheFromIntelDescriptors) {
    const struct {
        const char* what;
        uint32_t regs[4];  // EAX, EBX, ECX, EDX of function 2
        int l2_kb;
    } cases[] = {
        {"Pentium III Katmai, 512 KB", {0x03020101u, 0, 0, 0x0C040843u}, 512},
        {"Celeron Mendocino, 128 KB", {0x03020101u, 0, 0, 0x0C040841u}, 128},
        {"Celeron Covington, none", {0x03020101u, 0, 0, 0x0C040840u}, 0},
        {"Pentium III Coppermine, 256 KB", {0x03020101u, 0, 0, 0x0C040882u}, 256},
        {"Pentium 4 Northwood: 0x40 beside a second-level cache", {0x665B5001u, 0, 0, 0x007B7040u}, 512},
        {"descriptor in EBX", {0x00000001u, 0x00000042u, 0, 0}, 256},
        {"register with bit 31 set holds none", {0x03020101u, 0x80000043u, 0, 0}, -1},
        {"the call count is no descriptor", {0x00000041u, 0, 0, 0}, -1},
        {"only 0xFF: the caches are in function 4", {0x00FF0001u, 0, 0, 0}, -1},
        {"0x40 beside 0xFF says nothing of the second level", {0x00FF4001u, 0, 0, 0}, -1},
        {"nothing", {0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(L2KbFromDescriptors(c.regs), c.l2_kb) << c.what;
}

// The second-level cache from function 0x80000006 ECX bits 31..16, with the documented
// misreports corrected and other vendors' same values left alone.
TEST(SuiteMachine, SecondLevelCacheFromTheExtendedFunction) {
    const struct {
        const char* what;
        const char* vendor;
        int family, model, stepping;
        uint32_t ecx;
        int l2_kb;
    } cases[] = {
        {"K6-III", "AuthenticAMD", 5, 9, 1, 0x01004220u, 256},
        {"K6-2+", "AuthenticAMD", 5, 13, 4, 0x00804220u, 128},
        {"Duron A0 reports 1 KB", "AuthenticAMD", 6, 3, 0, 0x00010000u, 64},
        {"later Duron as reported", "AuthenticAMD", 6, 3, 1, 0x00408140u, 64},
        {"Thunderbird", "AuthenticAMD", 6, 4, 2, 0x01008140u, 256},
        {"C3 Ezra: 8 bits higher up", "CentaurHauls", 6, 7, 8, 0x40000000u, 64},
        {"C3 Nehemiah stepping 1 reports 65 KB", "CentaurHauls", 6, 9, 1, 0x00410000u, 64},
        {"another vendor's model 7 as reported", "AuthenticAMD", 6, 7, 1, 0x00400000u, 64},
        {"none", "AuthenticAMD", 6, 2, 3, 0x00000000u, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L2KbFromExtended(c.vendor, c.family, c.model, c.stepping, c.ecx), c.l2_kb) << c.what;
}

}  // namespace
