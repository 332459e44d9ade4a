# The peer GIFs of ../shared/corpus/gif (Pillow's and image-rs's test files,
# referenced by path): none crashes or hangs; each either shows what an
# independent decode shows or ends with a clean result. DORNEL draws every
# image of a file in turn and leaves the last state on the screen, so the
# expectation is compare.py's composite of that behaviour, not the
# references' last frame. Prints a table: file, exit status, verdict.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
COMPARE="$TESTS_DIR/e2e/compare.py"
CORPUS="${DORNEL_GIF_CORPUS:-$TESTS_DIR/../../shared/corpus/gif}"
[ -d "$CORPUS" ] || { echo "no corpus at $CORPUS: skipped"; finish; exit 0; }

# Files whose shot must match the composite exactly (within the DAC's precision).
compared=" background_outside_palette chi comment_after_last_frame comment_after_only_frame
  decompression_bomb_extents dispose_bgnd_transparency dispose_prev dispose_prev_first_frame
  duplicate_number_of_loops first_frame_transparency hopper hopper_resized
  hopper_zero_comment_subblocks multiple_comments no_palette no_palette_with_background
  no_palette_with_transparency palette_not_needed_for_second_frame second_frame_comment
  test.colors test_extents test_extents_transparency text_mono transparent_dispose
  border_touching_layers interlaced issue_1455_undersized large-gif-anim-combine
  alpha_gif_a sample_1 comment_after_only_frame different_transparency dispose_none_load_end hopper_resized iss634 no_palette_with_background second_frame_comment transparent any-disposal oob issue_1455_oversized dispose_bgnd dispose_bgnd_rgba dispose_none duplicate_frame mixed-disposal large-gif-anim-full-frame-replace missing_background no_palette_after_rgb no_palette_with_transparency_after_rgb "
# Where DORNEL's described behaviour differs from the references, the
# composite follows the behaviour: a GIF without a global colour table gets a
# 6 x 6 x 6 colour cube (missing_background, no_palette_after_rgb); local maps
# are merged into the display palette by nearest colour once it is full, and
# the transparent index is compared after that translation, so a colour that
# lands on the transparent one's entry is left undrawn too
# (no_palette_with_transparency_after_rgb: black pixels of the second image
# show the first image, where the references show black); disposal 2 fills
# after the last image as well (large-gif-anim-full-frame-replace ends on the
# background colour, where the references end on the last frame).
# Damaged on purpose (sub-blocks past the end, zero width): a clean result.
damaged=" decompression_bomb zero_width issue_2811 "

# One space between names, so that every name matches " name ".
compared=" $(echo $compared) "
damaged=" $(echo $damaged) "
printf '%-40s %6s  %s\n' FILE STATUS RESULT
for f in "$CORPUS"/pillow/*.gif "$CORPUS"/image-rs/*/*.gif; do
  name="$(basename "$f" .gif)"
  cp "$f" x.gif
  rm -f x.png
  set +e
  timeout 30 "$DORNEX" --host=headless --state=none --keys='{Wait 60}{Shot x.png}{Esc}' x.gif /Z >/dev/null 2>&1
  st=$?
  set -e
  verdict=shown
  if [ "$st" -ge 124 ]; then
    verdict="CRASH OR HANG"
    fail "$name: exit status $st"
  elif [[ "$damaged" == *" $name "* ]]; then
    verdict=damaged
  elif [ "$st" -ne 0 ]; then
    fail "$name: exit status $st"
  elif [ ! -s x.png ]; then
    fail "$name: no screenshot at the viewer's wait"
  elif [[ "$compared" == *" $name "* ]]; then
    if out="$($PY "$COMPARE" check x.png x.gif 2>&1)"; then verdict=compared; else
      verdict="DIFFERS: $out"; fail "$name: $out"; fi
  fi
  printf '%-40s %6s  %s\n' "$name" "$st" "$verdict"
done

finish
