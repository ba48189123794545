// The command line: each input is split at its zero bytes into the arguments after the
// program's name. ParseOptions returns "" or a message; the options it accepts are in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"bench-suite"};
    std::string arg;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Options options;
    const std::string error = ParseOptions(static_cast<int>(args.size()), argv.data(), &options);
    if (error.empty()) {
        if (options.runs < 1 || options.warmup < 0) std::abort();
        bool any_kernel = false, any_region = false;
        for (bool k : options.kernels) any_kernel = any_kernel || k;
        for (bool r : options.regions) any_region = any_region || r;
        if (!any_kernel || !any_region) std::abort();
    }
    return 0;
}
