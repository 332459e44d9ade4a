# /W: the viewer runs between the images of a multi-image GIF; Enter goes on
# to the next image, and the last one stays for the viewer after the file.
source "$(dirname "$0")/lib.sh"
/usr/bin/convert -size 100x100 xc:red xc:lime xc:blue -set delay 0 ANIM.GIF
pixel() { /usr/bin/python3 -c "from PIL import Image; print(*Image.open('$1').convert('RGB').getpixel((160, 100)))"; }
run_dornex --keys='{Shot w1.png}{Enter}{Shot w2.png}{Enter}{Shot w3.png}{Esc}' /W /Z ANIM.GIF
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(pixel w1.png)" = "255 0 0" ] || fail "first image: $(pixel w1.png)"
[ "$(pixel w2.png)" = "0 255 0" ] || fail "second image: $(pixel w2.png)"
[ "$(pixel w3.png)" = "0 0 255" ] || fail "third image: $(pixel w3.png)"
# Without /W all three are drawn at once and the viewer sees the last.
run_dornex --keys='{Shot n.png}{Esc}' /Z ANIM.GIF
[ "$(pixel n.png)" = "0 0 255" ] || fail "without /W: $(pixel n.png)"
# Escape in the viewer between images stops the file.
run_dornex --keys='{Esc}{Shot e.png}{Esc}' /W /Z ANIM.GIF
[ "$status" -eq 0 ] || fail "Escape between images: exit status $status"
finish
