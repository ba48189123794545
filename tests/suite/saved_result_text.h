// Saved results written by hand, for the tests of what --compare reads: a file of this
// shape has "machine" with a processor, and per program its seconds.
#pragma once

#include <cstdio>
#include <string>

inline std::string BaseJson(const std::string& processor, const std::string& results) {
    return "{\"machine\": {\"processor\": \"" + processor + "\"}, \"results\": [" + results + "]}";
}

// With `runs` samples from min to max, or none (a file from before they were kept).
inline std::string BaseEntry(const std::string& program, double min, double max,
                             const std::string& ticks = "null", int runs = 0) {
    std::string samples;
    for (int i = 0; i < runs; ++i) {
        char sample[64];
        std::snprintf(sample, sizeof sample, "%.9g", min + (max - min) * i / (runs - 1));
        samples += (i ? ", " : ", \"samples\": [") + std::string(sample);
    }
    if (runs > 0) samples += "]";
    char text[1024];
    std::snprintf(text, sizeof text,
                  "{\"program\": \"%s\", \"available\": true, \"iterations\": 124746207, "
                  "\"seconds\": {\"median\": %.9g, \"min\": %.9g, \"max\": %.9g%s}, "
                  "\"tsc_ticks_per_iteration\": %s}",
                  program.c_str(), (min + max) / 2, min, max, samples.c_str(), ticks.c_str());
    return text;
}
