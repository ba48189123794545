// bench-suite merge's views of the merged model: the console table and the files its
// output options write.
#pragma once

#include <string>

#include "merge.h"

// The console's table: programs as rows, machines as columns; eight machines fit in 100
// columns.
std::string FormatMergeTable(const Merge& merge);
// What merge writes for one of its output options (MergeOptions::outputs): "--markdown",
// "--html" or "--csv".
std::string FormatMergeOutput(const std::string& option, const Merge& merge);
