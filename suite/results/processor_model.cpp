// The processor models, from CPUID's vendor, family, model and stepping, and where those
// cannot tell two models apart the second-level cache size, Intel's brand index or the
// brand string.
#include "processor_model.h"

#include "system.h"

namespace {

constexpr int kAny = -1;

// One row of the table: what CPUID must report for the row to name the processor. A
// first..last range of kAny matches anything; a cache size range or a brand index matches
// only where the processor reported one (a file of an earlier version has none). The first
// row that matches names the processor, so a row that needs the cache size or the brand
// comes before the row that names the model without it.
struct ModelRow {
    const char* vendor;
    int family;
    int model_first, model_last;
    int stepping_first, stepping_last;
    int l2_first, l2_last;  // KB
    int brand_index;
    const char* brand_has;  // the brand string holds this text; nullptr: any brand
    const char* name;
};

constexpr const char* kAmd = "AuthenticAMD";
constexpr const char* kIntel = "GenuineIntel";
constexpr const char* kCentaur = "CentaurHauls";
constexpr const char* kCyrix = "CyrixInstead";

// clang-format off
constexpr ModelRow kModels[] = {
    // vendor, family, models, steppings, L2 KB, brand index, brand holds, name

    // AMD before family 15: the AMD Processor Recognition Application Note (publication
    // 20734) and the Embedded AMD-K6 Processors BIOS Design Guide (publication 23913).
    {kAmd, 4, 3, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "Am486"},
    {kAmd, 4, 7, 9, kAny, kAny, kAny, kAny, kAny, nullptr, "Am486"},
    {kAmd, 4, 14, 15, kAny, kAny, kAny, kAny, kAny, nullptr, "Am5x86"},
    {kAmd, 5, 0, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "K5"},
    {kAmd, 5, 6, 7, kAny, kAny, kAny, kAny, kAny, nullptr, "K6"},
    {kAmd, 5, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "K6-2"},
    {kAmd, 5, 9, 9, kAny, kAny, kAny, kAny, kAny, nullptr, "K6-III"},
    // Model 13 is both the K6-2+ and the K6-III+, and both report the brand string
    // "AMD-K6(tm)-III Processor" (publication 23913 lists that as an erratum): only the
    // on-die second-level cache tells them apart, 128 KB against 256 KB.
    {kAmd, 5, 13, 13, kAny, kAny, 128, 128, kAny, nullptr, "K6-2+"},
    {kAmd, 5, 13, 13, kAny, kAny, 256, 256, kAny, nullptr, "K6-III+"},
    {kAmd, 5, 13, 13, kAny, kAny, kAny, kAny, kAny, nullptr, "K6-2+ or K6-III+"},
    // The K7 (family 6), publication 20734 and the AMD Athlon and AMD Duron revision
    // guides: the Duron has 64 KB of second-level cache, the Athlon 256 KB from the
    // Thunderbird on, the Barton 512 KB and the Thorton (a Barton with half of it) 256 KB.
    // The Athlon MP and the Sempron are the same dies; their brand strings name them.
    {kAmd, 6, 1, 1, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon (K7)"},
    {kAmd, 6, 2, 2, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon (K75)"},
    {kAmd, 6, 3, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "Duron (Spitfire)"},
    {kAmd, 6, 4, 4, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon (Thunderbird)"},
    {kAmd, 6, 6, 6, kAny, kAny, 0, 64, kAny, nullptr, "Duron"},
    {kAmd, 6, 6, 6, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) MP", "Athlon MP (Palomino)"},
    {kAmd, 6, 6, 6, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon XP (Palomino)"},
    {kAmd, 6, 7, 7, kAny, kAny, kAny, kAny, kAny, nullptr, "Duron (Morgan)"},
    {kAmd, 6, 8, 8, kAny, kAny, 0, 64, kAny, nullptr, "Duron (Applebred)"},
    {kAmd, 6, 8, 8, kAny, kAny, kAny, kAny, kAny, "Sempron", "Sempron (Thoroughbred)"},
    {kAmd, 6, 8, 8, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) MP", "Athlon MP (Thoroughbred)"},
    {kAmd, 6, 8, 8, kAny, kAny, 256, 256, kAny, nullptr, "Athlon XP (Thoroughbred)"},
    {kAmd, 6, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon XP (Thoroughbred) or Duron (Applebred)"},
    {kAmd, 6, 10, 10, kAny, kAny, 512, 512, kAny, "Sempron", "Sempron (Barton)"},
    {kAmd, 6, 10, 10, kAny, kAny, 256, 256, kAny, "Sempron", "Sempron (Thorton)"},
    {kAmd, 6, 10, 10, kAny, kAny, kAny, kAny, kAny, "Sempron", "Sempron (Barton or Thorton)"},
    {kAmd, 6, 10, 10, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) MP", "Athlon MP (Barton)"},
    {kAmd, 6, 10, 10, kAny, kAny, 512, 512, kAny, nullptr, "Athlon XP (Barton)"},
    {kAmd, 6, 10, 10, kAny, kAny, 256, 256, kAny, nullptr, "Athlon XP (Thorton)"},
    {kAmd, 6, 10, 10, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon XP (Barton or Thorton)"},
    // Family 15 and later hold several brands each (AMD's CPUID document, publication 25481, and
    // the revision guides of each family): the brand string names the brand where it
    // says it; the family alone names only the core.
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Opteron", "Opteron (K8)"},
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Sempron", "Sempron (K8)"},
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Turion", "Turion 64 (K8)"},
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) 64 X2", "Athlon 64 X2 (K8)"},
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) 64", "Athlon 64 (K8)"},
    {kAmd, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Athlon 64 / Opteron (K8)"},
    {kAmd, 16, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Phenom(tm) II", "Phenom II (K10)"},
    {kAmd, 16, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Phenom", "Phenom (K10)"},
    {kAmd, 16, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Athlon(tm) II", "Athlon II (K10)"},
    {kAmd, 16, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Opteron", "Opteron (K10)"},
    {kAmd, 16, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Phenom / Athlon II / Opteron (K10)"},
    {kAmd, 17, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Griffin"},
    {kAmd, 18, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Llano (K10)"},
    {kAmd, 20, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Bobcat"},
    {kAmd, 21, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Bulldozer family"},
    {kAmd, 22, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Jaguar / Puma"},
    {kAmd, 23, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Zen / Zen+ / Zen 2"},
    {kAmd, 25, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Zen 3 / Zen 4"},
    {kAmd, 26, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Zen 5"},

    // Intel: AP-485, "Intel Processor Identification and the CPUID Instruction" (the
    // signatures, the brand index table and the cache descriptors), and Intel's errata
    // documents of each processor. The Pentium and the Pentium MMX have no brand string.
    {kIntel, 4, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "486"},
    {kIntel, 5, 1, 2, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium"},
    {kIntel, 5, 3, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium OverDrive"},
    {kIntel, 5, 4, 4, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium MMX"},
    {kIntel, 5, 7, 7, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium"},
    {kIntel, 5, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium MMX"},
    {kIntel, 6, 1, 1, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium Pro"},
    {kIntel, 6, 3, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium II (Klamath)"},
    // Model 5 is the Pentium II (and its Xeon, the same core) and the Celeron without
    // second-level cache; model 6 the Celeron with 128 KB on the die and the mobile
    // Pentium II with 256 KB.
    {kIntel, 6, 5, 5, kAny, kAny, 0, 0, kAny, nullptr, "Celeron (Covington)"},
    {kIntel, 6, 5, 5, kAny, kAny, 256, 2048, kAny, nullptr, "Pentium II (Deschutes)"},
    {kIntel, 6, 5, 5, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium II (Deschutes) or Celeron (Covington)"},
    {kIntel, 6, 6, 6, kAny, kAny, 128, 128, kAny, nullptr, "Celeron (Mendocino)"},
    {kIntel, 6, 6, 6, kAny, kAny, 256, 256, kAny, nullptr, "Mobile Pentium II (Dixon)"},
    {kIntel, 6, 6, 6, kAny, kAny, kAny, kAny, kAny, nullptr, "Celeron (Mendocino) or Mobile Pentium II (Dixon)"},
    {kIntel, 6, 7, 7, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium III (Katmai)"},
    // From model 8 on the brand index names the brand (AP-485: 1 and 7 Celeron, 2 and 4
    // Pentium III, 3 Pentium III Xeon, 6 mobile Pentium III-M, and 3 a Celeron on
    // signature 6B1h); the Coppermine Celeron also has half the Pentium III's cache.
    {kIntel, 6, 8, 8, kAny, kAny, kAny, kAny, 1, nullptr, "Celeron (Coppermine)"},
    {kIntel, 6, 8, 8, kAny, kAny, kAny, kAny, 7, nullptr, "Celeron (Coppermine)"},
    {kIntel, 6, 8, 8, kAny, kAny, kAny, kAny, 3, nullptr, "Pentium III Xeon (Cascades)"},
    {kIntel, 6, 8, 8, kAny, kAny, 128, 128, kAny, nullptr, "Celeron (Coppermine)"},
    {kIntel, 6, 8, 8, kAny, kAny, 256, 256, kAny, nullptr, "Pentium III (Coppermine)"},
    {kIntel, 6, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium III or Celeron (Coppermine)"},
    {kIntel, 6, 10, 10, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium III Xeon (Cascades)"},
    {kIntel, 6, 11, 11, 1, 1, kAny, kAny, 3, nullptr, "Celeron (Tualatin)"},
    {kIntel, 6, 11, 11, kAny, kAny, kAny, kAny, 7, nullptr, "Celeron (Tualatin)"},
    {kIntel, 6, 11, 11, kAny, kAny, kAny, kAny, 6, nullptr, "Pentium III-M (Tualatin)"},
    {kIntel, 6, 11, 11, kAny, kAny, kAny, kAny, 4, nullptr, "Pentium III (Tualatin)"},
    {kIntel, 6, 11, 11, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium III or Celeron (Tualatin)"},
    // After the P6: Linux's table of Intel's family 6 models and Intel's errata documents.
    {kIntel, 6, 9, 9, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron M (Banias)"},
    {kIntel, 6, 9, 9, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium M (Banias)"},
    {kIntel, 6, 13, 13, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron M (Dothan)"},
    {kIntel, 6, 13, 13, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium M (Dothan)"},
    {kIntel, 6, 14, 14, kAny, kAny, kAny, kAny, kAny, nullptr, "Core Solo / Duo (Yonah)"},
    {kIntel, 6, 15, 15, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron (Core 2)"},
    {kIntel, 6, 15, 15, kAny, kAny, kAny, kAny, kAny, nullptr, "Core 2 (Merom / Conroe)"},
    {kIntel, 6, 22, 22, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron (Core 2)"},
    {kIntel, 6, 22, 22, kAny, kAny, kAny, kAny, kAny, nullptr, "Core 2 (Merom)"},
    {kIntel, 6, 23, 23, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron (Core 2)"},
    {kIntel, 6, 23, 23, kAny, kAny, kAny, kAny, kAny, nullptr, "Core 2 (Penryn)"},
    {kIntel, 6, 28, 28, kAny, kAny, kAny, kAny, kAny, nullptr, "Atom (Bonnell)"},
    // Family 15, the Pentium 4 and its kin: the brand string names the brand.
    {kIntel, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Celeron(R) D", "Celeron D"},
    {kIntel, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Celeron", "Celeron (Pentium 4)"},
    {kIntel, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Xeon", "Xeon (Pentium 4)"},
    {kIntel, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, "Pentium(R) D", "Pentium D"},
    {kIntel, 15, 0, 1, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium 4 (Willamette)"},
    {kIntel, 15, 2, 2, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium 4 (Northwood)"},
    {kIntel, 15, 3, 4, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium 4 (Prescott)"},
    {kIntel, 15, 6, 6, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium 4 (Cedar Mill)"},
    {kIntel, 15, kAny, kAny, kAny, kAny, kAny, kAny, kAny, nullptr, "Pentium 4"},

    // IDT/Centaur and VIA: the IDT WinChip and VIA C3 datasheets and BIOS guides; the
    // WinChip 2's steppings 7 to 9 are the WinChip 2A, 10 to 15 the WinChip 2B.
    {kCentaur, 5, 4, 4, kAny, kAny, kAny, kAny, kAny, nullptr, "WinChip C6"},
    {kCentaur, 5, 8, 8, 7, 9, kAny, kAny, kAny, nullptr, "WinChip 2A"},
    {kCentaur, 5, 8, 8, 10, 15, kAny, kAny, kAny, nullptr, "WinChip 2B"},
    {kCentaur, 5, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "WinChip 2"},
    {kCentaur, 5, 9, 9, kAny, kAny, kAny, kAny, kAny, nullptr, "WinChip 3"},
    {kCentaur, 6, 6, 6, kAny, kAny, kAny, kAny, kAny, nullptr, "Cyrix III / C3 (Samuel)"},
    {kCentaur, 6, 7, 7, 0, 7, kAny, kAny, kAny, nullptr, "C3 (Samuel 2)"},
    {kCentaur, 6, 7, 7, 8, 15, kAny, kAny, kAny, nullptr, "C3 (Ezra)"},
    {kCentaur, 6, 8, 8, kAny, kAny, kAny, kAny, kAny, nullptr, "C3 (Ezra-T)"},
    {kCentaur, 6, 9, 9, kAny, kAny, kAny, kAny, kAny, nullptr, "C3 (Nehemiah)"},
    {kCentaur, 6, 10, 10, kAny, kAny, kAny, kAny, kAny, nullptr, "C7 (Esther)"},
    {kCentaur, 6, 13, 13, kAny, kAny, kAny, kAny, kAny, nullptr, "C7 (Esther)"},
    {kCentaur, 6, 15, 15, kAny, kAny, kAny, kAny, kAny, nullptr, "Nano (Isaiah)"},

    // Cyrix, and VIA's first Cyrix III: the Cyrix 6x86, 6x86MX and MII data books.
    {kCyrix, 5, 2, 3, kAny, kAny, kAny, kAny, kAny, nullptr, "6x86"},
    {kCyrix, 5, 4, 4, kAny, kAny, kAny, kAny, kAny, nullptr, "MediaGX"},
    {kCyrix, 6, 0, 0, kAny, kAny, kAny, kAny, kAny, nullptr, "6x86MX / MII"},
    {kCyrix, 6, 5, 5, kAny, kAny, kAny, kAny, kAny, nullptr, "Cyrix III (Joshua)"},
};
// clang-format on

bool InRange(int value, int first, int last) {
    return first == kAny || (value >= first && value <= last);
}

// A known value in the range, where the row asks for one.
bool KnownInRange(int value, int first, int last) {
    return first == kAny || (value >= 0 && value >= first && value <= last);
}

bool Matches(const ModelRow& row, const CpuIdentity& cpu) {
    return cpu.vendor == row.vendor && cpu.family == row.family &&
           InRange(cpu.model, row.model_first, row.model_last) &&
           InRange(cpu.stepping, row.stepping_first, row.stepping_last) &&
           KnownInRange(cpu.l2_kb, row.l2_first, row.l2_last) &&
           KnownInRange(cpu.brand_index, row.brand_index, row.brand_index) &&
           (row.brand_has == nullptr || cpu.brand.find(row.brand_has) != std::string::npos);
}

}  // namespace

std::string ProcessorModelName(const CpuIdentity& cpu) {
    if (cpu.family < 0 || cpu.model < 0) return cpu.brand;
    for (const ModelRow& row : kModels)
        if (Matches(row, cpu)) return row.name;
    std::string name = Format("family %d model %d", cpu.family, cpu.model);
    if (!cpu.brand.empty()) name += " (" + cpu.brand + ")";
    return name;
}
