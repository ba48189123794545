// bench-suite merge's views of the merged model: the console table and the files its
// output options write.
#pragma once

#include <string>

#include "document.h"
#include "merge.h"

// The console's view as a document: up to six results side by side (programs as rows,
// machines as columns); more, the processor models ranked per view and the base's standing
// on each program's list. Every line within kConsoleWidth columns once rendered.
Document MergeConsoleDocument(const Merge& merge);
// That document on the console.
std::string FormatMergeTable(const Merge& merge);
// What merge writes for one of its output options (MergeOptions::outputs): "--markdown",
// "--html" or "--csv".
std::string FormatMergeOutput(const std::string& option, const Merge& merge);
