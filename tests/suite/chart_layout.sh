# The layout checks both browser checks share (sourced by html_in_browser.sh and
# merge_in_browser.sh, which set `browser`, `isolate` and `work`).
#
# layout_shot PAGE STYLE WIDTH PNG: a screenshot of a copy of PAGE with STYLE added at the
# end of its head, in a window WIDTH pixels wide.
# no_label_on_mark PAGE: the charts' text (labels, values, legend) drawn alone and their
# marks (bars, lines, dots) drawn alone, each on an otherwise invisible page of the same
# layout; no pixel may be ink in both, and both must have ink.
# fits_window PAGE WIDTH SELECTOR: laid out in a window WIDTH pixels wide, every element
# SELECTOR matches (one at least) ends within the window (read by a script added to a copy
# of the page).
# pictures_shown SHOT PICTURE...: the screenshot SHOT shows every picture whole, pixel for
# pixel: each colour of the pictures but black (also the page's text) is on it at least as
# many times as in all the pictures together.
# mark_pixels PNG COLOUR: how many pixels of PNG have the chart mark colour COLOUR
# (#rrggbb), within mark_fuzz (a browser may blend a mark's edge a unit off in a channel).

mark_fuzz=1.5%
mark_pixels() {
  convert "$1" -fuzz "$mark_fuzz" -fill white +opaque "$2" -fill black -opaque "$2" \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

layout_shot() {
  local page=$1 style=$2 width=$3 png=$4 copy
  copy="$work/layout-$(basename "$png" .png).html"
  sed "s#</head>#<style>$style</style></head>#" "$page" >"$copy"
  timeout 120 "${isolate[@]}" "$browser" --headless --no-sandbox --disable-gpu --disable-quic \
    --no-first-run --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --force-device-scale-factor=1 --hide-scrollbars \
    --window-size="$width",6000 --screenshot="$png" "file://$copy" \
    >"$work/browser.log" 2>&1 || { cat "$work/browser.log"; return 1; }
  [ -s "$png" ] || { echo "no screenshot of $copy"; cat "$work/browser.log"; return 1; }
}

no_label_on_mark() {
  local page=$1
  local hide='* { visibility: hidden !important; }'
  layout_shot "$page" "$hide .chart .label, .chart .figure, .chart .words, .chart .tick \
{ visibility: visible !important; }" 1100 "$work/labels.png"
  layout_shot "$page" "$hide .chart .run, .chart .median, .chart .range, .chart .key, .chart .grid, \
.chart .axis { visibility: visible !important; }" 1100 "$work/marks.png"
  local size
  size=$(convert "$work/labels.png" -format '%w %h' info:)
  convert "$work/labels.png" -colorspace gray -depth 8 "gray:$work/labels.gray"
  convert "$work/marks.png" -colorspace gray -depth 8 "gray:$work/marks.gray"
  python3 - "$work/labels.gray" "$work/marks.gray" $size <<'PY'
import sys
labels, marks = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
width = int(sys.argv[3])
ink = lambda v: v < 250  # anything visibly darker than the white page
both = [i for i in range(min(len(labels), len(marks))) if ink(labels[i]) and ink(marks[i])]
label_ink = sum(1 for v in labels if ink(v))
mark_ink = sum(1 for v in marks if ink(v))
print("chart text %d px, chart marks %d px, on both %d px" % (label_ink, mark_ink, len(both)))
failures = []
if label_ink < 2000: failures.append("hardly any chart text on the page")
if mark_ink < 2000: failures.append("hardly any chart marks on the page")
if both:
    where = sorted({(i % width, i // width) for i in both[:2000]})
    failures.append("text over marks at %d pixels, e.g. (x, y) %s" % (len(both), where[:5]))
if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
}

fits_window() {
  local page=$1 width=$2 selector=$3 copy="$work/fits.html"
  # The script writes the widths into the page, which --dump-dom then prints: how many
  # elements match, the right edge of the furthest, and the window's inner width.
  sed "s#</body>#<script>var n = 0, right = 0; \
document.querySelectorAll('$selector').forEach(function (e) { n++; \
right = Math.max(right, Math.ceil(e.getBoundingClientRect().right)); }); \
document.body.setAttribute('data-widths', n + ' ' + right + ' ' + window.innerWidth);</script></body>#" \
    "$page" >"$copy"
  local dom
  dom=$(timeout 120 "${isolate[@]}" "$browser" --headless --no-sandbox --disable-gpu --disable-quic \
    --no-first-run --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --force-device-scale-factor=1 --hide-scrollbars \
    --window-size="$width",800 --dump-dom "file://$copy" 2>"$work/browser.log") ||
    { cat "$work/browser.log"; return 1; }
  local widths
  widths=$(printf '%s' "$dom" | sed -n 's/.*data-widths="\([0-9]*\) \([0-9]*\) \([0-9]*\)".*/\1 \2 \3/p' | head -1)
  [ -n "$widths" ] || { echo "the page's widths were not read"; return 1; }
  set -- $widths
  echo "$1 of '$selector': right edge at $2 px in a window $3 px wide"
  [ "$1" -gt 0 ] || { echo "nothing matches '$selector'"; return 1; }
  [ "$3" -le "$width" ] || { echo "the window is $3 px wide, not $width"; return 1; }
  [ "$2" -le "$3" ] || { echo "'$selector' reaches past a $width-pixel window: $2 px"; return 1; }
}

pictures_shown() {
  local shot=$1
  shift
  python3 - "$shot" "$@" <<'PY' 3< <(for f in "$shot" "$@"; do echo "== $f"; convert "$f" -format %c histogram:info:-; done)
import os, re, sys
counts, current = {}, None
with os.fdopen(3) as f:
    for line in f:
        if line.startswith("== "):
            current = line[3:].strip()
            counts[current] = {}
            continue
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m:
            counts[current][tuple(int(v) for v in m.group(2, 3, 4))] = int(m.group(1))
shot = counts.pop(sys.argv[1])
need = {}
for p in sys.argv[2:]:
    for colour, n in counts[p].items():
        if colour != (0, 0, 0):
            need[colour] = need.get(colour, 0) + n
short = [(c, n, shot.get(c, 0)) for c, n in need.items() if shot.get(c, 0) < n]
print("picture colours checked: %d, short on the screen: %d" % (len(need), len(short)))
if short:
    print("e.g. (colour, in the pictures, on the screen) %s" % short[:3])
    sys.exit(1)
PY
}
