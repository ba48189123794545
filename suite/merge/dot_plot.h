// The HTML page's dot plots of a merge of many results: per program one plot per list
// (core cycles per iteration; the results without core cycles on wall time in a plot of
// their own), the processor models as rows ranked fastest first, each result a dot, each
// model's median a bar, the base ringed. Drawn with absolutely positioned blocks inside
// relatively positioned ones and HTML tables only (no SVG, image, canvas or script), so
// that Internet Explorer 5 and other browsers of its time show it; the colour follows the
// model's row, never the machine.
#pragma once

#include <string>

#include "merge.h"

// The style the plots need; the page adds it to its own.
extern const char* const kDotPlotStyle;
// Every program's plots, each under a heading; "" where no program has a ranked result.
std::string CollectionPlots(const Merge& merge);
