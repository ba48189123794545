# Shared by the tests that run the programs on a real X server. Source it; it expects
# fail() to be defined.

# Makes DIR a font folder holding a font with Japanese glyphs, for the server's font path:
# SDL draws the message box with the X server's own fonts.
japanese_font_dir() {
  local font="" f
  for f in /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf /usr/share/fonts/truetype/fonts-japanese-gothic.ttf; do
    [ -f "$f" ] && { font=$f; break; }
  done
  [ -n "$font" ] || fail "no Japanese font (fonts-ipafont-gothic)"
  mkdir "$1" && ln -s "$font" "$1/" && mkfontscale "$1" && mkfontdir "$1"
}

# The top-level window whose title is $1, as "id x y width height", or nothing.
find_window() {
  local id
  id=$(xwininfo -root -children | awk -v t="\"$1\":" '$2 == t {print $1; exit}')
  [ -n "$id" ] || return 1
  xwininfo -id "$id" | awk -v id="$id" '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print id, x, y, w, h}'
}
