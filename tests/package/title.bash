# The title screen as the packaged pictures draw it, checked on a screenshot.
# Source after tests/scripts/lib/window.bash (pixel, close_colour, fail).

# check_title SCREENSHOT IMAGES: the packaged sky above, its sea below and the
# teal panel in the middle, where IMAGES is the package's data/images folder.
check_title() {
  local shot=$1 images=$2 x sky_w sky_h sea_w sea_h title_w title_h corner
  read -r sky_w sky_h < <(identify -format '%w %h\n' "$images/sky2.png")
  read -r sea_w sea_h < <(identify -format '%w %h\n' "$images/sea3.png")
  read -r title_w title_h < <(identify -format '%w %h\n' "$images/title.png")
  for x in 5 630; do
    close_colour "$(pixel "$shot" "$x" 10)" "$(pixel "$images/sky2.png" $((x % sky_w)) $((10 % sky_h)))" 12 ||
      fail "sky expected at ($x,10)"
    close_colour "$(pixel "$shot" "$x" 470)" "$(pixel "$images/sea3.png" $((x % sea_w)) $(((470 - 240) % sea_h)))" 12 ||
      fail "sea expected at ($x,470)"
  done
  corner=($(pixel "$shot" $((320 - title_w / 2 + 1)) $((240 - title_h / 2 + 1))))
  (( ${corner[0]} <= 40 && ${corner[1]} >= 120 && ${corner[1]} <= 167 && ${corner[2]} >= 120 && ${corner[2]} <= 167 )) ||
    fail "teal title panel expected, got ${corner[*]}"
}
