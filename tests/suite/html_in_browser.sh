#!/usr/bin/env bash
# The HTML report in a real browser with the network off: headless Chromium, in a network
# namespace of its own with no interface up, loads the page written by bench-suite (with a
# comparison) and takes a screenshot. Every picture the suite wrote beside the page (which
# links them) must be on it pixel for pixel (by the counts of its colours), and so must the charts' marks of the run and of the
# saved result. No chart text may lie on a chart mark, and the charts must fit a window 1,024
# pixels wide (chart_layout.sh).
# Usage: html_in_browser.sh BENCH_SUITE   (exit 77: skipped)
set -euo pipefail
suite=${1:?usage: html_in_browser.sh BENCH_SUITE}
browser=$(command -v chromium || true)
[ -n "$browser" ] || { echo "chromium not found (bash scripts/install-deps.sh browser)"; exit 77; }
command -v convert >/dev/null || { echo "ImageMagick's convert not found"; exit 77; }
isolate=(unshare --net)
. "$(dirname "$0")/chart_layout.sh"
"${isolate[@]}" true 2>/dev/null || { echo "cannot make a network namespace (unshare --net)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$suite" --kernels x87a,x87b --regions whole --runs 2 --warmup 0 --json "$work/base.json" >/dev/null 2>&1
"$suite" --kernels x87a,x87b --regions whole --runs 2 --warmup 0 --compare "$work/base.json" \
  --html "$work/report.html" >/dev/null 2>&1

# A window tall enough for the whole page at one device pixel per CSS pixel.
timeout 120 "${isolate[@]}" "$browser" --headless --no-sandbox --disable-gpu --disable-quic \
  --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$work/profile" --force-device-scale-factor=1 --hide-scrollbars \
  --window-size=1100,6000 --screenshot="$work/shot.png" "file://$work/report.html" \
  >"$work/browser.log" 2>&1 || { cat "$work/browser.log"; exit 1; }
[ -s "$work/shot.png" ] || { echo "no screenshot"; cat "$work/browser.log"; exit 1; }

pictures=("$work"/report-files/*.png)
[ ${#pictures[@]} -eq 3 ] || { echo "expected 3 pictures beside the page, found ${#pictures[@]}"; exit 1; }
pictures_shown "$work/shot.png" "${pictures[@]}"
# In the run's blue and the saved result's orange: in at least the charts of ns and ticks a
# legend square of 12 by 12 pixels and two medians, upright bars 3 pixels wide and 16 high,
# at least two columns of each wholly covered wherever the bar falls.
run=$(mark_pixels "$work/shot.png" '#3b6fb6') base=$(mark_pixels "$work/shot.png" '#e08a1e')
echo "run mark pixels $run, saved result mark pixels $base"
[ "$run" -ge $((2 * (144 + 2 * 32))) ] || { echo "the run's marks: $run pixels"; exit 1; }
[ "$base" -ge $((2 * (144 + 2 * 32))) ] || { echo "the saved result's marks: $base pixels"; exit 1; }

# No chart text on a chart mark, and the charts within a 1024-pixel window.
no_label_on_mark "$work/report.html"
fits_window "$work/report.html" 1024 'div.chart'
[ -z "${BENCH_KEEP_SCREENSHOT:-}" ] || cp "$work/shot.png" "$BENCH_KEEP_SCREENSHOT"
