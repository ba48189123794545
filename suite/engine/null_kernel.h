// A kernel that does nothing, for the empty-kernel sweep.
#pragma once

#include "escape_kernel.h"

extern "C" EscapeKernel KernelNothing;
