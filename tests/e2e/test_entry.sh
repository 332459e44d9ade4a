# The program's entry as a user meets it: the usage screen, the refusals and
# the messages of the run's end.
source "$(dirname "$0")/lib.sh"

expected_usage=(
  "DORNEL has 3 modes of operation from the DOS command line:"
  "   Menu:           dornex [[path\\]filespec] [options]"
  "   Single File:    dornex [path\\]filename[.ext] [options]"
  "   Slideshow:      dornex /@[path\\]slidefile[.ext]"
  "The Menu mode is selected if you just enter DORNEL.  The entries inside [] are"
  "optional, and path specifies drive/directory. The default extensions are GIF"
  "for a single file (can include wildcards),  and SLD for  the  slidefile."
  "Slidefile is an ASCII command file for the Slideshow, where the pictures are"
  "shown in the order listed and you can spec delay, resolution,  and animation"
  "for each picture. ESC ends the slideshow, and Spacebar pauses."
  "Options: the following can be entered in any order with a space between them."
  "   /a specs auto resulution.     /b beeps after decoding the image."
  "   /d saves to default directory.      /e uses 16 color (EGA) mode."
  "   /h lists hidden files in Menu; great for R or X rated pictures."
  "   /l doesn't set the video mode for a Single File; great for multi images."
  "   /mN locks DORNEL in resolution mode N; see CONFIG.DOC for details on N."
  "   /o doesn't check for EGA/VGA. /p inhibits swapping GIF bkgnd color."
  "   /r returns to calling program leaving picture on the screen."
  "   /w waits for a keypress between images in a multi-image GIF."
  "   /xN & /yM spec a left and top (x & y) margin for pictures."
  "   /v tells DORNEL to ignore VESA information."
  "   /z inhibits printing the filename as a picture is displayed."
)

# /? (and /?, lower-case options alike) shows the usage screen and ends.
for opt in "/?" "/b /?"; do
  run_dornex --text=usage.txt --shot=usage.png $opt
  [ "$status" -eq 0 ] || fail "$opt: exit status $status"
  [ "$(text_row usage.txt 0)" = "  DORNEL ver 6.1 A Picture File viewer for EGA/VGA,SuperVGA" ] ||
    fail "$opt: title row: '$(text_row usage.txt 0)'"
  [ -z "$(text_row usage.txt 1)" ] || fail "$opt: row 1 not blank"
  for i in "${!expected_usage[@]}"; do
    got="$(text_row usage.txt $((i + 2)))"
    [ "$got" = "${expected_usage[$i]}" ] || fail "$opt: row $((i + 2)): '$got'"
  done
  [ "$(wc -l <usage.txt)" -eq 25 ] || fail "$opt: text dump is not 25 lines"
  [ -s usage.png ] || fail "$opt: no screenshot"
done
file usage.png | grep -q '640 x 400' || fail "usage.png is not 640 x 400: $(file usage.png)"

# A 49-character file spec is refused; 48 are accepted.
run_dornex --text=long.txt 'C:\ABCDEFGH\ABCDEFGH\ABCDEFGH\ABCDEFGH\ABCDEF.GIF'
[ "$status" -eq 255 ] || fail "49 characters: exit status $status"
grep -qx "Filespec too long" stdout || fail "49 characters: stdout: $(cat stdout)"
run_dornex 'C:\ABCDEFGH\ABCDEFGH\ABCDEFGH\ABCDEFGH\ABCDE.GIF'
[ "$status" -ne 255 ] || fail "48 characters refused"

# /C without a resume file: "Can't open picdata" on row 22 of the text screen
# (over whatever the kept screen showed: start from a fresh one).
rm -f "$WORK/screen.state"
run_dornex --text=resume.txt /C
[ "$(text_row resume.txt 22)" = "Can't open picdata" ] || fail "/C: row 22: '$(text_row resume.txt 22)'"
# Under /R the message goes to standard output instead.
printf 'short' >picdata
run_dornex /R /L
grep -qx "File error in picdata" stdout || fail "/R /L short picdata: stdout: $(cat stdout)"

# No file argument: the menu of "*.*" in the current directory, which holds
# no picture file here.
run_dornex --keys='{Text menu.txt}{Esc}'
[ "$(text_row menu.txt 22 | cut -c1-15)" = "No files found." ] || fail "menu: row 22: '$(text_row menu.txt 22)'"
text_row menu.txt 0 | grep -q '\*\.\* FILES' || fail "menu: row 0: '$(text_row menu.txt 0)'"

# No EGA or VGA: the refusal, exit status 255; /O skips the test.
run_dornex --adapter=none /?
[ "$status" -eq 255 ] || fail "no adapter: exit status $status"
grep -qx "You need an EGA with 128K or more video memory to run this program" stdout ||
  fail "no adapter: stdout: $(cat stdout)"
run_dornex --adapter=none /O /?
[ "$status" -eq 0 ] || fail "no adapter with /O: exit status $status"

finish
