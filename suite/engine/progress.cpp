// Progress, the estimate of the time left and the plan of a time budget.
#include "progress.h"

#include <limits>

#include "catalogue.h"
#include "system.h"

// The number is read by hand: at most 12 characters of digits and one point, and whatever follows
// must be exactly a unit ("", "s", "m", "min", "h"). For example, "1.5h" gives value 15 and scale
// 0.1, so 1.5, times 3600 is 5400 s. A second point ends the number, so "1.2.3" leaves the unit
// ".3" and fails.
bool ParseDuration(const std::string& text, double* seconds) {
    // Digits, an optional fraction, then the unit: parsed here, as the C library of old
    // Windows systems has no strtod that reads alike.
    size_t at = 0;
    double value = 0, scale = 1;
    bool digits = false, point = false;
    for (; at < text.size() && at < 12; ++at) {
        const char ch = text[at];
        if (ch == '.' && !point) {
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            digits = true;
            // The digits build one whole number, and each digit after the point divides the scale
            // by ten; the scale is applied once after the loop.
            if (point) scale /= 10;
            value = value * 10 + (ch - '0');
        } else {
            break;
        }
    }
    value *= scale;
    const std::string unit = text.substr(at);
    double factor = 0;
    if (unit.empty() || unit == "s") factor = 1;
    else if (unit == "m" || unit == "min") factor = 60;
    else if (unit == "h") factor = 3600;
    // Rejects input with no digit (a lone "." or "h"), an unknown unit, and a zero value such as
    // "0s".
    if (!digits || factor == 0 || !(value > 0)) return false;
    *seconds = value * factor;
    return true;
}

// Rounded to the nearest whole number (`x` >= 0).
static long Rounded(double x) { return static_cast<long>(x + 0.5); }

// Items with no runs left are skipped even when they were never measured, so -1 comes only from an
// item that still has runs. For example, measured {2, 4} with 3 left adds 3 × 3 = 9 s.
double EstimateSecondsLeft(const std::vector<std::vector<double>>& measured,
                           const std::vector<int>& left) {
    double total = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i] <= 0) continue;
        if (i >= measured.size() || measured[i].empty()) return -1;
        double sum = 0;
        for (double s : measured[i]) sum += s;
        total += left[i] * sum / static_cast<double>(measured[i].size());
    }
    return total;
}

// Each band rounds again from the unrounded seconds. For example, 59.6 s rounds to 60, which
// misses the first band; tens is 10 × Rounded(5.96) = 60, so the text is "1 min". For 125 s, tens
// is 10 × Rounded(12.5) = 130, giving "2 min 10 s".
std::string DurationText(double seconds) {
    const long s = Rounded(seconds < 0 ? 0 : seconds);
    if (s < 60) return Format("%ld s", s);
    // Below ten minutes to 10 s: whole minutes would be a fifth off at a minute or two left.
    const long tens = 10 * Rounded(seconds / 10);
    if (tens < 600) return tens % 60 ? Format("%ld min %ld s", tens / 60, tens % 60) : Format("%ld min", tens / 60);
    const long minutes = Rounded(seconds / 60);
    if (minutes < 60) return Format("%ld min", minutes);
    return Format("%ld h %02ld min", minutes / 60, minutes % 60);
}

std::string ProgressText(int round, int rounds, double done, double left) {
    std::string text = Format("round %d of %d", round, rounds);
    if (left < 0) return text + ", time left not known yet";
    const double total = done + left;
    // The percentage is truncated, so it shows 100 only when nothing is left. A zero total counts
    // as done.
    const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
    return text + Format(", %d %% done, about %s left", percent, DurationText(left).c_str());
}

bool ShowStatusNow(bool terminal, double now, double last) {
    return terminal || last < 0 || now - last >= kPlainStatusInterval;
}

std::string StatusText(bool terminal, const std::string& status, size_t previous) {
    if (!terminal) return status + "\n";
    std::string text = "\r" + status;
    // The padding spaces overwrite the tail of a longer previous status. The cursor stays after
    // them.
    if (previous > status.size()) text += std::string(previous - status.size(), ' ');
    return text;
}

std::string ClearStatusText(bool terminal, size_t previous) {
    if (!terminal || previous == 0) return "";
    return "\r" + std::string(previous, ' ') + "\r";
}

// A round of unknown cost (<= 0) is planned at `most`. For example, a budget of 100 with 40 spent
// and 10 per round gives 6 rounds, which fit. With 4.9 rounds' room the plan is 4, which is too
// few, so it becomes 0 rounds and fits is false. A `most` below kMinVerdictRuns still fits when
// reached.
BudgetPlan PlanRounds(double budget, double spent, double round, int most) {
    BudgetPlan plan;
    const double left = budget - spent;
    if (round <= 0) {
        plan.rounds = most;
    } else {
        // Whole rounds: the cast truncates a positive number as floor would.
        const double fit = left > 0 ? left / round : 0;
        plan.rounds = fit >= most ? most : static_cast<int>(fit);
    }
    plan.fits = plan.rounds >= kMinVerdictRuns || plan.rounds >= most;
    if (!plan.fits) plan.rounds = 0;
    return plan;
}

std::string ProposeSelection(const std::vector<ProgramCost>& costs, double budget) {
    int best_count = 0, best_kernels = 0, best_regions = 0;
    double best_seconds = 0;
    // Every non-empty mask of kernels and regions is tried. The most programs win, and ties go to
    // fewer seconds; exact ties keep the earlier masks.
    for (int kernels = 1; kernels < (1 << kKernelCount); ++kernels) {
        for (int regions = 1; regions < (1 << kRegionCount); ++regions) {
            int count = 0, used_kernels = 0, used_regions = 0;
            double seconds = 0;
            for (const ProgramCost& c : costs) {
                if (!(kernels >> c.kernel & 1) || !(regions >> c.region & 1)) continue;
                ++count;
                seconds += c.seconds;
                used_kernels |= 1 << c.kernel;
                used_regions |= 1 << c.region;
            }
            // Only selections whose every kernel and region has a program here.
            if (count == 0 || used_kernels != kernels || used_regions != regions) continue;
            if (seconds > budget) continue;
            if (count > best_count || (count == best_count && seconds < best_seconds)) {
                best_count = count;
                best_seconds = seconds;
                best_kernels = kernels;
                best_regions = regions;
            }
        }
    }
    if (best_count == 0) return "";
    std::string kernels, regions;
    for (int k = 0; k < kKernelCount; ++k) {
        if (best_kernels >> k & 1) kernels += (kernels.empty() ? "" : ",") + std::string(kKernelNames[k].short_name);
    }
    for (int g = 0; g < kRegionCount; ++g) {
        if (best_regions >> g & 1) regions += (regions.empty() ? "" : ",") + std::string(kRegionNames[g].short_name);
    }
    return "--kernels " + kernels + " --regions " + regions;
}

// A render's least seconds: its warm-up's mean, else a share of its reference's time.
static double LeastRenderSeconds(const ProgramSoFar& p) {
    if (p.warmup >= 0) return p.warmup;
    return p.reference >= 0 ? kLeastRenderShare * p.reference : 0;
}

double LeastSecondsLeft(const std::vector<ProgramSoFar>& programs, int rounds) {
    double total = 0;
    // Each program still owes its remaining warm-ups plus the timed rounds, each at its least
    // render time. A program not drawn yet contributes 0.
    for (const ProgramSoFar& p : programs) total += (p.warmups_left + rounds) * LeastRenderSeconds(p);
    return total;
}

std::vector<ProgramCost> FreshRunCosts(const std::vector<ProgramSoFar>& programs, int warmups) {
    std::vector<ProgramCost> costs;
    for (const ProgramSoFar& p : programs) {
        const double render = p.warmup >= 0 ? p.warmup : p.reference;
        // For example, a reference of 2 s with no warm-up yet, and 3 warm-ups, costs 2 + (3 + 5) ×
        // 2 = 18 s.
        const double seconds = p.reference < 0 ? std::numeric_limits<double>::infinity()
                                               : p.reference + (warmups + kMinVerdictRuns) * render;
        costs.push_back({p.kernel, p.region, seconds});
    }
    return costs;
}
