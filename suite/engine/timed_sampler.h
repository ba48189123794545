// The real sampler: the kernels drawn and timed on this machine. Its context is null: what
// it keeps between calls (the core clock's chain) is its own file's.
#pragma once

#include "sampler.h"

Sampler TimedSampler();
