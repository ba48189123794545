#!/usr/bin/env bash
# The merged page in a real browser with the network off: a real run and a crafted result
# of another machine are merged, headless Chromium (in a network namespace of its own)
# takes a screenshot, and the chart's marks (one colour per machine) and the tables' header
# cells must be on it, the slower machine's further right. The result files lie under a
# long folder: no output names it unless asked to (--full-paths). No chart text may lie
# on a chart mark, and the chart and the machines' table must fit a 1,024-pixel window.
# Usage: merge_in_browser.sh BENCH_SUITE   (exit 77: skipped)
set -euo pipefail
suite=${1:?usage: merge_in_browser.sh BENCH_SUITE}
browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "chromium not found (bash scripts/install-deps.sh browser)"; exit 77; }
command -v convert >/dev/null || { echo "ImageMagick's convert not found"; exit 77; }
isolate=(unshare --net)
. "$(dirname "$0")/chart_layout.sh"
"${isolate[@]}" true 2>/dev/null || { echo "cannot make a network namespace (unshare --net)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The results under a long folder, with long names: the page names each by its base name
# alone and still fits a window 1,024 pixels wide.
results="$work/results collected from every machine in the lab over many weeks/a folder nested deeper still"
mkdir -p "$results"
here="$results/this-machine-with-a-rather-long-result-file-name-and-no-spaces-at-all.json"
k6="$results/k6-2-450-mhz-windows-98-second-edition-results-copied-from-the-floppy.json"
"$suite" --kernels x87a,x87b --regions whole --runs 3 --warmup 0 --label "this machine" \
  --json "$here" >/dev/null 2>&1
# Another machine: every time three times this one's, at a third of the counter's rate,
# and 1.5 times the ticks and the core cycles (where this run measured them) per iteration.
python3 - "$here" "$k6" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
doc["machine"].update(label="K6-2 450", processor="AMD-K6(tm) 3D processor", tsc_hz=450e6,
                      cpuid={"vendor": "AuthenticAMD", "family": 5, "model": 8, "stepping": 12,
                             "brand": "AMD-K6(tm) 3D processor"})
def scaled(runs, factor):
    return {k: [factor * x for x in v] if isinstance(v, list) else
            (factor * v if k in ("median", "min", "max", "mad") else v) for k, v in runs.items()}
# Every figure with its runs, as the suite reads a file only where the two agree.
for r in doc["results"]:
    if not r["available"]:
        continue
    r["seconds"] = scaled(r["seconds"], 3)
    r["ns_per_iteration"] *= 3
    for runs, figure in (("tsc_ticks", "tsc_ticks_per_iteration"), ("cycles", "cycles_per_iteration")):
        if r.get(runs):
            r[runs] = scaled(r[runs], 1.5)
        if r.get(figure):
            r[figure] *= 1.5
if doc["machine"].get("core_clock"):
    doc["machine"]["core_clock"].update(hz=450e6, mhz=450.0, min_hz=449e6, max_hz=451e6)
json.dump(doc, open(sys.argv[2], "w"))
PY
"$suite" merge "$k6" "$here" --html "$work/merged.html" --markdown "$work/merged.md" \
  --csv "$work/merged.csv" >"$work/merged.txt"
for f in merged.html merged.md merged.csv merged.txt; do
  if grep -qF "$results" "$work/$f"; then echo "$f names the results' folder"; exit 1; fi
  # The console breaks a name wider than what is left of its line where the line ends.
  tr -d ' \n' <"$work/$f" | grep -qF "$(basename "$k6")" || { echo "$f does not name $(basename "$k6")"; exit 1; }
done
# Asked for, the paths are there (as every field, cut after 100 characters).
"$suite" merge "$k6" "$here" --full-paths --html "$work/paths.html" >"$work/paths.txt"
for f in paths.html paths.txt; do
  grep -qF "$work/results collected" "$work/$f" || { echo "--full-paths: $f lacks the path"; exit 1; }
done

timeout 120 "${isolate[@]}" "$browser" --headless --no-sandbox --disable-gpu --disable-quic \
  --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --force-device-scale-factor=1 --hide-scrollbars \
  --window-size=1024,3000 --screenshot="$work/shot.png" "file://$work/merged.html" \
  >"$work/browser.log" 2>&1 || { cat "$work/browser.log"; exit 1; }
[ -s "$work/shot.png" ] || { echo "no screenshot"; cat "$work/browser.log"; exit 1; }
[ -z "${BENCH_KEEP_SCREENSHOT:-}" ] || cp "$work/shot.png" "$BENCH_KEEP_SCREENSHOT"

convert "$work/shot.png" -format %c histogram:info:- >"$work/colours.txt"
# The K6-2 (1.5 times the cycles, or the ticks where this run has none) has its medians
# further right: the rightmost pixel in its colour (within mark_fuzz) is right of this
# machine's.
rightmost() {
  convert "$work/shot.png" -fuzz "$mark_fuzz" -fill white +opaque "$1" -fill black -opaque "$1" -trim \
    -format '%[fx:page.x+w]' info:
}
k6_right=$(rightmost '#3b6fb6') here_right=$(rightmost '#e08a1e')
echo "rightmost mark: K6-2 at $k6_right px, this machine at $here_right px"
[ "$k6_right" -gt "$here_right" ] || { echo "the K6-2's medians are not right of this machine's"; exit 1; }
python3 - "$work/colours.txt" "$(mark_pixels "$work/shot.png" '#3b6fb6')" \
  "$(mark_pixels "$work/shot.png" '#e08a1e')" <<'PY'
import re, sys
counts = {}
for line in open(sys.argv[1]):
    m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
    if m:
        counts[tuple(int(v) for v in m.group(2, 3, 4))] = int(m.group(1))
first, second = int(sys.argv[2]), int(sys.argv[3])  # mark_pixels of each machine's colour
header = counts.get((0xee, 0xee, 0xee), 0)
print("marks: first machine %d px, second %d px; table header %d px" % (first, second, header))
failures = []
# Per machine a legend square of 12 by 12 pixels and two medians: upright bars 3 pixels
# wide and 16 high, at least two columns of each wholly covered wherever the bar falls.
if first < 144 + 2 * 32: failures.append("the first machine's marks are missing")
if second < 144 + 2 * 32: failures.append("the second machine's marks are missing")
if header < 5 * 1000: failures.append("the tables' header cells are missing")
if failures:
    print("\n".join(failures))
    sys.exit(1)
PY

# No chart text on a chart mark; the machines' table within a 1024-pixel window.
no_label_on_mark "$work/merged.html"
fits_window "$work/merged.html" 1024 'div.chart, .machines table'
