// The real sampler: the kernels drawn and timed on this machine.
#pragma once

#include "sampler.h"

Sampler TimedSampler();
