#!/usr/bin/env bash
# The HTML pages in an old-style browser: NetSurf, which draws HTML 4 with CSS positioning
# but has no SVG and no script, as Internet Explorer 5 has none, shows the run's page and
# (with --merge) merge's page on a virtual X screen (Xvfb), and a screenshot of each must
# show what a reader needs: the charts' marks in each series' colour, spread across the
# plot as the figures are (not a collapsed column of text), and on the run's page every
# picture the page links, pixel for pixel by the counts of its colours.
# Usage: html_in_old_browser.sh BENCH_SUITE [--merge]   (exit 77: skipped)
# BENCH_KEEP_SCREENSHOT=PREFIX keeps the screenshots as PREFIX-run.png and PREFIX-merge.png.
set -euo pipefail
suite=${1:?usage: html_in_old_browser.sh BENCH_SUITE [--merge]}
with_merge=${2:-}
browser=$(command -v netsurf-gtk || true)
[ -n "$browser" ] || { echo "netsurf-gtk not found (bash scripts/install-deps.sh browser)"; exit 77; }
command -v xvfb-run >/dev/null || { echo "xvfb-run not found"; exit 77; }
command -v convert >/dev/null && command -v import >/dev/null ||
  { echo "ImageMagick's convert and import not found"; exit 77; }
. "$(dirname "$0")/chart_layout.sh"  # mark_pixels, pictures_shown

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$suite" --kernels x87a,x87b --regions whole --runs 3 --warmup 0 --json "$work/r.json" \
  --html "$work/report.html" >/dev/null 2>&1

# NetSurf keeps its settings under $HOME: a window as large as the screen, so that the
# whole page is on it.
mkdir -p "$work/home/.config/netsurf"
printf 'window_width:1100\nwindow_height:3900\nwindow_x:0\nwindow_y:0\n' \
  >"$work/home/.config/netsurf/Choices"
cat >"$work/shoot.sh" <<'SH'
# On the virtual screen: the browser with the page, and a screenshot once the mark colour
# shows and two screenshots 2 seconds apart are the same (the pictures are in), or after
# 90 seconds.
page=$1 png=$2 colour=$3
. "$CHART_LAYOUT"
HOME=$WORK/home "$BROWSER" "file://$page" >"$WORK/browser.log" 2>&1 &
browser=$!
for _ in $(seq 45); do
  sleep 2
  import -window root "$png.next.png"
  if [ "$(mark_pixels "$png.next.png" "$colour")" -gt 0 ] && [ -s "$png" ] &&
    [ "$(convert "$png" rgb:- | md5sum)" = "$(convert "$png.next.png" rgb:- | md5sum)" ]; then
    break
  fi
  mv "$png.next.png" "$png"
done
rm -f "$png.next.png"
kill "$browser"
wait "$browser" 2>/dev/null || true
SH
shot() {
  WORK=$work BROWSER=$browser CHART_LAYOUT="$(dirname "$0")/chart_layout.sh" \
    timeout 150 xvfb-run -a -s "-screen 0 1100x4000x24" bash "$work/shoot.sh" "$1" "$2" "$3" ||
    { echo "no screenshot of $1"; cat "$work/browser.log"; exit 1; }
  [ -s "$2" ] || { echo "no screenshot of $1"; cat "$work/browser.log"; exit 1; }
}

# The columns in which a colour (within mark_fuzz) has pixels, from the leftmost to the
# rightmost, right of the legend's squares (which stand at the chart's left edge).
span() {
  convert "$1" -crop +100+0 +repage -fuzz "$mark_fuzz" -fill white +opaque "$2" -fill black -opaque "$2" \
    -trim -format '%w' info:
}

# The run's page: blue marks, in at least the charts of ns and of ticks a legend square of
# 12 by 12 pixels and two medians, upright bars 3 pixels wide and 16 high; the runs of the
# two programs lie apart by more than a third of the plot's 440 pixels.
shot "$work/report.html" "$work/run.png" '#3b6fb6'
run_marks=$(mark_pixels "$work/run.png" '#3b6fb6') run_span=$(span "$work/run.png" '#3b6fb6')
echo "run's page: $run_marks pixels of marks, $run_span columns across"
[ "$run_marks" -ge $((2 * (144 + 2 * 32))) ] || { echo "the run's chart marks are missing"; exit 1; }
[ "$run_span" -ge 150 ] || { echo "the run's marks are not spread over the plot"; exit 1; }
pictures=("$work"/report-files/*.png)
[ ${#pictures[@]} -eq 3 ] || { echo "expected 3 pictures beside the page, found ${#pictures[@]}"; exit 1; }
pictures_shown "$work/run.png" "${pictures[@]}"
[ -z "${BENCH_KEEP_SCREENSHOT:-}" ] || cp "$work/run.png" "$BENCH_KEEP_SCREENSHOT-run.png"

# Merge's page of the result with itself as another machine's (another label: a byte copy
# would be merged once): each machine's colour has a legend square and two medians.
if [ "$with_merge" = --merge ]; then
  sed 's/{"label": null/{"label": "another machine"/' "$work/r.json" >"$work/r2.json"
  "$suite" merge "$work/r.json" "$work/r2.json" --html "$work/merged.html" >/dev/null
  shot "$work/merged.html" "$work/merge.png" '#3b6fb6'
  first=$(mark_pixels "$work/merge.png" '#3b6fb6') second=$(mark_pixels "$work/merge.png" '#e08a1e')
  echo "merge's page: first machine $first pixels of marks, second $second"
  [ "$first" -ge $((144 + 2 * 32)) ] || { echo "the first machine's marks are missing"; exit 1; }
  [ "$second" -ge $((144 + 2 * 32)) ] || { echo "the second machine's marks are missing"; exit 1; }
  [ -z "${BENCH_KEEP_SCREENSHOT:-}" ] || cp "$work/merge.png" "$BENCH_KEEP_SCREENSHOT-merge.png"
fi
echo "the pages show their charts and pictures in $(basename "$browser")"
