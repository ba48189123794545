// A fake sampler and observer for the run loop and the run command: scripted render times
// on a fake clock, scripted core clock readings, a picture that differs on a chosen kernel
// and a Ctrl-C at a chosen render. Each test keeps its own Script, the context of both.
#pragma once

#include <string>
#include <vector>

#include "runner.h"
#include "sampler.h"

struct Script {
    double now = 0;                     // the fake clock
    double seconds[kKernelCount][kRegionCount] = {};  // each program's render
    double slower_after = 0;            // from this clock on, every render takes...
    double slow_factor = 1;             // ...this many times as long
    double reference_seconds = 0.5;
    double empty_sweep_seconds = 0.001;
    double hz = 1e9;                    // the core clock the chain reads
    bool built[kKernelCount] = {true, true, true, true};
    int wrong_kernel = -1;              // this kernel's picture differs from its reference
    int interrupt_at_render = 0;        // Ctrl-C during this render (1 = the first); 0: never
    int prepared = 0;                   // calls of prepare
    int references = 0;                 // references drawn
    int renders = 0;                    // every render so far, warm-up's included
    int timed_renders = 0;              // the clocked ones: the timed rounds' renders
    std::vector<std::string> order;     // "x87a/whole" for each timed render, in order
    std::vector<std::string> lines;     // what the observer was told
    int statuses = 0;
};

// A fresh script: x87a takes 1 s and x87b 2 s on the whole set, twice that on the detail
// (the 3DNow! kernels as their x87 partners).
inline Script NewScript() {
    Script script;
    for (int k = 0; k < kKernelCount; ++k) {
        script.seconds[k][0] = 2.0 * (k % 2 + 1);
        script.seconds[k][1] = 1.0 * (k % 2 + 1);
    }
    return script;
}

inline std::string FakeProgramName(int kernel, int region) {
    return std::string(kKernelNames[kernel].short_name) + "/" + kRegionNames[region].short_name;
}

inline Script& ScriptOf(void* context) { return *static_cast<Script*>(context); }

inline void FakePrepare(void* context, Machine*) { ++ScriptOf(context).prepared; }
inline bool FakeBuilt(void* context, int kernel) { return ScriptOf(context).built[kernel]; }

// Every picture is one byte value per region; the iteration count names the program.
inline int64_t FakeReference(void* context, int kernel, int region, Picture* picture) {
    Script& script = ScriptOf(context);
    script.now += script.reference_seconds;
    ++script.references;
    picture->assign(kPictureBytes, static_cast<unsigned char>(region + 1));
    return 1000 * (kernel + 1) + region;
}

inline Sample FakeRender(void* context, int kernel, int region, bool counted, bool clocked,
                         Picture* picture) {
    Script& script = ScriptOf(context);
    double seconds = script.seconds[kernel][region];
    if (script.slower_after > 0 && script.now >= script.slower_after) seconds *= script.slow_factor;
    script.now += seconds;
    ++script.renders;
    if (clocked) {
        ++script.timed_renders;
        script.order.push_back(FakeProgramName(kernel, region));
    }
    picture->assign(kPictureBytes, static_cast<unsigned char>(region + 1));
    if (kernel == script.wrong_kernel) (*picture)[12345] ^= 1;
    Sample s;
    s.seconds = seconds;
    s.ticks = 2e9 * seconds;
    s.processor_seconds = 0.75 * seconds;
    s.hz_before = clocked ? script.hz : 0;
    s.hz_after = clocked ? script.hz : 0;
    s.passes = counted ? 7 : 0;
    return s;
}

inline double FakeEmptySweep(void* context, int) {
    Script& script = ScriptOf(context);
    script.now += script.empty_sweep_seconds;
    return script.empty_sweep_seconds;
}

inline double FakeClock(void* context) { return ScriptOf(context).now; }
inline bool FakeInterrupted(void* context) {
    const Script& script = ScriptOf(context);
    return script.interrupt_at_render > 0 && script.renders >= script.interrupt_at_render;
}

inline Sampler FakeSampler(Script* script) {
    return {script,    FakePrepare,    FakeBuilt, FakeReference,
            FakeRender, FakeEmptySweep, FakeClock, FakeInterrupted};
}

inline void FakeSay(void* context, const std::string& text) { ScriptOf(context).lines.push_back(text); }
inline void FakeStatus(void* context, const std::string&) { ++ScriptOf(context).statuses; }
inline RunObserver FakeObserver(Script* script) { return {script, FakeSay, FakeStatus, nullptr}; }
