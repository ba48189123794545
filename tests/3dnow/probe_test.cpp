// The 3DNow! probe: its decision on a table of processors, which runs anywhere, and its
// answer on the processor the test runs on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "has3dnow.h"

namespace {

// A processor as the probe sees it.
struct FakeProcessor {
    const char* what;
    bool has_cpuid;          // whether the ID flag can be flipped
    uint32_t max_extended;   // EAX of function 0x80000000
    uint32_t features_edx;   // EDX of function 0x80000001
    const char* vendor;      // 12 characters, answered by functions 0 and 0x80000000
    int expected;
    std::vector<uint32_t> expected_functions;  // the CPUID functions the probe must ask for
};

const FakeProcessor* g_fake;
std::vector<uint32_t> g_asked;

int FakeIdFlagToggles() { return g_fake->has_cpuid ? 1 : 0; }

CpuidRegs FakeCpuid(uint32_t function) {
    g_asked.push_back(function);
    CpuidRegs r{0, 0, 0, 0};
    if (function == 0 || function == kCpuidExtendedMax) {
        // The vendor string sits in EBX, EDX, ECX in that order.
        std::memcpy(&r.ebx, g_fake->vendor, 4);
        std::memcpy(&r.edx, g_fake->vendor + 4, 4);
        std::memcpy(&r.ecx, g_fake->vendor + 8, 4);
    }
    if (function == 0) r.eax = 1;
    if (function == kCpuidExtendedMax) r.eax = g_fake->max_extended;
    if (function == kCpuidExtendedFeatures && function <= g_fake->max_extended) {
        r.edx = g_fake->features_edx;
    }
    return r;
}

const std::vector<uint32_t> kNone = {};
const std::vector<uint32_t> kMaxOnly = {0x80000000u};
const std::vector<uint32_t> kBoth = {0x80000000u, 0x80000001u};

const FakeProcessor kProcessors[] = {
    {"no CPUID: the ID flag does not toggle", false, 0x80000001u, 0x80000000u, "AuthenticAMD", 0, kNone},
    {"highest extended function 0x80000000", true, 0x80000000u, 0x80000000u, "AuthenticAMD", 0, kMaxOnly},
    {"no extended range: a standard-range value, below it unsigned", true, 0x00000002u, 0x80000000u, "GenuineIntel", 0, kMaxOnly},
    {"AMD K6-2: bit 31 set", true, 0x80000005u, 0x80800000u | 0x008001BFu, "AuthenticAMD", 1, kBoth},
    {"only bit 31 set, highest function exactly 0x80000001", true, 0x80000001u, 0x80000000u, "AuthenticAMD", 1, kBoth},
    {"AMD without 3DNow!: every other bit set", true, 0x8000001Fu, 0x7FFFFFFFu, "AuthenticAMD", 0, kBoth},
    {"other vendor with bit 31 set (IDT WinChip 2)", true, 0x80000005u, 0x80800000u | 0x0000813Fu, "CentaurHauls", 1, kBoth},
    {"other vendor with bit 31 set (unknown vendor)", true, 0x80000008u, 0x80000000u, "SomeVendorXY", 1, kBoth},
    {"other vendor with bit 31 clear (Intel)", true, 0x80000008u, 0x28100800u, "GenuineIntel", 0, kBoth},
};

TEST(Has3DNowDecision, TableOfProcessors) {
    for (const FakeProcessor& p : kProcessors) {
        g_fake = &p;
        g_asked.clear();
        EXPECT_EQ(Has3DNowDecide(FakeIdFlagToggles, FakeCpuid), p.expected) << p.what;
        // Never the standard functions (vendor or features), and 0x80000001 only when the
        // processor says it exists.
        EXPECT_EQ(g_asked, p.expected_functions) << p.what;
    }
}

// The answer this processor should give: BENCH_EXPECT_3DNOW when the test run sets it (the
// emulated run does), otherwise the "3dnow" flag the Linux kernel reads from the same bit.
bool Expected3DNow(int* expected, std::string* source) {
    if (const char* e = std::getenv("BENCH_EXPECT_3DNOW")) {
        *expected = std::atoi(e);
        *source = "BENCH_EXPECT_3DNOW";
        return true;
    }
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::string word;
        *expected = 0;
        while (words >> word) *expected |= word == "3dnow";
        *source = "/proc/cpuinfo";
        return true;
    }
    return false;
}

TEST(Has3DNowProbe, AnswersForThisProcessor) {
    int expected = 0;
    std::string source;
    if (!Expected3DNow(&expected, &source)) {
        GTEST_SKIP() << "no /proc/cpuinfo and no BENCH_EXPECT_3DNOW to compare with";
    }
    const int got = Has3DNow();
    std::printf("Has3DNow() = %d (expected %d from %s)\n", got, expected, source.c_str());
    EXPECT_EQ(got, expected) << "expected from " << source;
    EXPECT_EQ(Has3DNow(), got) << "a second call answers the same";
}

}  // namespace
