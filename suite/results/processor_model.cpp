// The processor models, from CPUID's vendor, family and model.
#include "processor_model.h"

#include "system.h"

std::string ProcessorModelName(const CpuIdentity& cpu) {
    if (cpu.family < 0 || cpu.model < 0) return cpu.brand;
    std::string name = Format("family %d model %d", cpu.family, cpu.model);
    if (!cpu.brand.empty()) name += " (" + cpu.brand + ")";
    return name;
}
