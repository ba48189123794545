// bench-suite merge's views of the merged model: the console table and the files its
// output options write.
#pragma once

#include <string>

#include "merge.h"

// The console's view: the tables with programs as rows and machines as columns, six
// machines to a table, within 80 columns.
std::string FormatMergeTable(const Merge& merge);
// What merge writes for one of its output options (MergeOptions::outputs): "--markdown",
// "--html" or "--csv".
std::string FormatMergeOutput(const std::string& option, const Merge& merge);
