// The processor model's name from what CPUID reports: documented identities, the cases
// that need the cache size, the brand index or the brand string, the identities QEMU
// models, and processors the table does not know.
#include <gtest/gtest.h>

#include <string>

#include "processor_model.h"

namespace {

constexpr int kNone = -1;  // not known: a file of an earlier version, or not reported

TEST(SuiteProcessorModel, NamesFromDocumentedIdentities) {
    const struct {
        CpuIdentity cpu;  // vendor, family, model, stepping, brand, L2 KB, brand index
        const char* name;
    } cases[] = {
        // AMD K5 and K6: family 5 (AMD publication 20734).
        {{"AuthenticAMD", 5, 0, 0, "", kNone, kNone}, "K5"},
        {{"AuthenticAMD", 5, 6, 2, "", kNone, kNone}, "K6"},
        {{"AuthenticAMD", 5, 8, 12, "AMD-K6(tm) 3D processor", kNone, 0}, "K6-2"},
        {{"AuthenticAMD", 5, 9, 1, "AMD-K6(tm) 3D+ Processor", 256, 0}, "K6-III"},
        // The K6-2+ and the K6-III+ report the same model and brand string; the cache
        // size tells them apart, and without it both are named.
        {{"AuthenticAMD", 5, 13, 4, "AMD-K6(tm)-III Processor", 128, 0}, "K6-2+"},
        {{"AuthenticAMD", 5, 13, 4, "AMD-K6(tm)-III Processor", 256, 0}, "K6-III+"},
        {{"AuthenticAMD", 5, 13, 4, "AMD-K6(tm)-III Processor", kNone, kNone}, "K6-2+ or K6-III+"},
        // AMD K7: family 6.
        {{"AuthenticAMD", 6, 1, 2, "AMD-K7(tm) Processor", 512, 0}, "Athlon (K7)"},
        {{"AuthenticAMD", 6, 2, 2, "AMD Athlon(tm) Processor", 512, 0}, "Athlon (K75)"},
        {{"AuthenticAMD", 6, 3, 1, "AMD Duron(tm) Processor", 64, 0}, "Duron (Spitfire)"},
        {{"AuthenticAMD", 6, 4, 2, "AMD Athlon(tm) Processor", 256, 0}, "Athlon (Thunderbird)"},
        {{"AuthenticAMD", 6, 6, 2, "AMD Athlon(tm) XP 1800+", 256, 0}, "Athlon XP (Palomino)"},
        {{"AuthenticAMD", 6, 6, 2, "AMD Athlon(tm) MP 1800+", 256, 0}, "Athlon MP (Palomino)"},
        {{"AuthenticAMD", 6, 7, 1, "AMD Duron(tm) Processor", 64, 0}, "Duron (Morgan)"},
        {{"AuthenticAMD", 6, 8, 1, "AMD Athlon(tm) XP 2400+", 256, 0}, "Athlon XP (Thoroughbred)"},
        {{"AuthenticAMD", 6, 8, 1, "AMD Duron(tm) Processor", 64, 0}, "Duron (Applebred)"},
        {{"AuthenticAMD", 6, 8, 1, "AMD Athlon(tm) XP 2400+", kNone, kNone},
         "Athlon XP (Thoroughbred) or Duron (Applebred)"},
        {{"AuthenticAMD", 6, 8, 1, "AMD Sempron(tm) 2400+", 256, 0}, "Sempron (Thoroughbred)"},
        {{"AuthenticAMD", 6, 10, 0, "AMD Athlon(tm) XP 2500+", 512, 0}, "Athlon XP (Barton)"},
        {{"AuthenticAMD", 6, 10, 0, "AMD Athlon(tm) XP 2400+", 256, 0}, "Athlon XP (Thorton)"},
        {{"AuthenticAMD", 6, 10, 0, "AMD Athlon(tm) XP 2500+", kNone, kNone}, "Athlon XP (Barton or Thorton)"},
        {{"AuthenticAMD", 6, 10, 0, "AMD Sempron(tm) 3000+", 512, 0}, "Sempron (Barton)"},
        // AMD family 15 and later: the brand where the brand string says it.
        {{"AuthenticAMD", 15, 47, 2, "AMD Athlon(tm) 64 Processor 3200+", 512, 0}, "Athlon 64 (K8)"},
        {{"AuthenticAMD", 15, 43, 1, "AMD Athlon(tm) 64 X2 Dual Core Processor 4200+", 512, 0},
         "Athlon 64 X2 (K8)"},
        {{"AuthenticAMD", 15, 33, 2, "AMD Opteron(tm) Processor 275", 1024, 0}, "Opteron (K8)"},
        {{"AuthenticAMD", 15, 44, 2, "AMD Sempron(tm) Processor 3000+", 128, 0}, "Sempron (K8)"},
        {{"AuthenticAMD", 15, 5, 8, "", kNone, kNone}, "Athlon 64 / Opteron (K8)"},
        {{"AuthenticAMD", 16, 4, 2, "AMD Phenom(tm) II X4 940 Processor", 512, 0}, "Phenom II (K10)"},
        {{"AuthenticAMD", 16, 6, 2, "AMD Athlon(tm) II X2 250 Processor", 1024, 0}, "Athlon II (K10)"},
        {{"AuthenticAMD", 23, 113, 0, "AMD Ryzen 5 3600 6-Core Processor", 512, 0}, "Zen / Zen+ / Zen 2"},
        // Intel (AP-485). The Pentium and the Pentium MMX have no brand string.
        {{"GenuineIntel", 4, 8, 0, "", kNone, kNone}, "486"},
        {{"GenuineIntel", 5, 2, 12, "", kNone, kNone}, "Pentium"},
        {{"GenuineIntel", 5, 4, 3, "", kNone, kNone}, "Pentium MMX"},
        {{"GenuineIntel", 5, 8, 1, "", kNone, kNone}, "Pentium MMX"},
        {{"GenuineIntel", 6, 1, 9, "", 256, 0}, "Pentium Pro"},
        {{"GenuineIntel", 6, 3, 3, "", 512, 0}, "Pentium II (Klamath)"},
        {{"GenuineIntel", 6, 5, 2, "", 512, 0}, "Pentium II (Deschutes)"},
        {{"GenuineIntel", 6, 5, 0, "", 0, 0}, "Celeron (Covington)"},
        {{"GenuineIntel", 6, 5, 2, "", kNone, kNone}, "Pentium II (Deschutes) or Celeron (Covington)"},
        {{"GenuineIntel", 6, 6, 5, "", 128, 0}, "Celeron (Mendocino)"},
        {{"GenuineIntel", 6, 7, 3, "", 512, 0}, "Pentium III (Katmai)"},
        // Coppermine: the brand index names the brand; without it, the cache size.
        {{"GenuineIntel", 6, 8, 6, "", 256, 2}, "Pentium III (Coppermine)"},
        {{"GenuineIntel", 6, 8, 6, "", 128, 1}, "Celeron (Coppermine)"},
        {{"GenuineIntel", 6, 8, 3, "", 128, 0}, "Celeron (Coppermine)"},
        {{"GenuineIntel", 6, 8, 6, "", kNone, kNone}, "Pentium III or Celeron (Coppermine)"},
        // Tualatin: the Celeron and the Pentium III have the same 256 KB; brand index 3 is
        // a Celeron on signature 6B1h.
        {{"GenuineIntel", 6, 11, 1, "", 256, 3}, "Celeron (Tualatin)"},
        {{"GenuineIntel", 6, 11, 1, "", 256, 4}, "Pentium III (Tualatin)"},
        {{"GenuineIntel", 6, 11, 1, "", 256, kNone}, "Pentium III or Celeron (Tualatin)"},
        {{"GenuineIntel", 6, 13, 6, "Intel(R) Pentium(R) M processor 1.60GHz", 2048, 0}, "Pentium M (Dothan)"},
        {{"GenuineIntel", 15, 2, 7, "Intel(R) Pentium(R) 4 CPU 2.40GHz", 512, 9}, "Pentium 4 (Northwood)"},
        {{"GenuineIntel", 15, 2, 9, "Intel(R) Celeron(R) CPU 2.00GHz", 128, 10}, "Celeron (Pentium 4)"},
        {{"GenuineIntel", 15, 4, 1, "Intel(R) Celeron(R) D CPU 2.66GHz", 256, 0}, "Celeron D"},
        // IDT/Centaur and VIA.
        {{"CentaurHauls", 5, 4, 1, "", kNone, kNone}, "WinChip C6"},
        {{"CentaurHauls", 5, 8, 5, "", kNone, kNone}, "WinChip 2"},
        {{"CentaurHauls", 5, 8, 7, "", kNone, kNone}, "WinChip 2A"},
        {{"CentaurHauls", 5, 9, 1, "", kNone, kNone}, "WinChip 3"},
        {{"CentaurHauls", 6, 6, 5, "", 64, 0}, "Cyrix III / C3 (Samuel)"},
        {{"CentaurHauls", 6, 7, 3, "VIA Samuel 2", 64, 0}, "C3 (Samuel 2)"},
        {{"CentaurHauls", 6, 7, 8, "VIA Ezra", 64, 0}, "C3 (Ezra)"},
        {{"CentaurHauls", 6, 9, 8, "VIA Nehemiah", 64, 0}, "C3 (Nehemiah)"},
        // QEMU's processor models (its target/i386/cpu.c), which the tests run under.
        {{"AuthenticAMD", 16, 2, 3, "AMD Phenom(tm) 9550 Quad-Core Processor", 512, 0}, "Phenom (K10)"},
        {{"AuthenticAMD", 6, 2, 3, "QEMU Virtual CPU version 2.5+", 512, 0}, "Athlon (K75)"},
        {{"GenuineIntel", 5, 4, 3, "", kNone, 0}, "Pentium MMX"},
        {{"GenuineIntel", 6, 5, 2, "", 2048, 0}, "Pentium II (Deschutes)"},
        {{"GenuineIntel", 6, 7, 3, "", 2048, 0}, "Pentium III (Katmai)"},
        {{"GenuineIntel", 6, 15, 11, "Intel(R) Core(TM)2 Duo CPU     T7700  @ 2.40GHz", 2048, 0},
         "Core 2 (Merom / Conroe)"},
        // Processors the table does not know: named as CPUID gives them, never guessed.
        {{"GenuineIntel", 6, 158, 10, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz", 256, 0},
         "family 6 model 158 (Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz)"},
        {{"AuthenticAMD", 5, 10, 0, "", kNone, kNone}, "family 5 model 10"},
        {{"GenuineTMx86", 5, 4, 3, "Transmeta(tm) Crusoe(tm) Processor TM5800", 512, 0},
         "family 5 model 4 (Transmeta(tm) Crusoe(tm) Processor TM5800)"},
        // The vendor counts: another vendor's family 5 model 8 is no K6-2.
        {{"CyrixInstead", 5, 8, 0, "", kNone, kNone}, "family 5 model 8"},
        {{"", 5, 8, 0, "", kNone, kNone}, "family 5 model 8"},
        // Nothing known: the brand string, or nothing.
        {{"", -1, -1, -1, "", kNone, kNone}, ""},
        {{"", -1, -1, -1, "Some Processor", kNone, kNone}, "Some Processor"},
    };
    for (const auto& c : cases) {
        const CpuIdentity& cpu = c.cpu;
        EXPECT_EQ(ProcessorModelName(cpu), c.name)
            << cpu.vendor << " family " << cpu.family << " model " << cpu.model << " stepping "
            << cpu.stepping << " L2 " << cpu.l2_kb << " brand index " << cpu.brand_index << " '"
            << cpu.brand << "'";
    }
}

}  // namespace
