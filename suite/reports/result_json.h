// The result file of a run (--json): the JSON that --compare and merge read back
// (result_file.h).
#pragma once

#include <string>

#include "run.h"

std::string FormatJson(const Report& report);
