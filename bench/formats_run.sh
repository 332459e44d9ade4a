#!/bin/bash
# Whole runs side by side on 1024 x 768 PCX, BMP, Targa and TIFF pictures:
# DORNEL against netpbm, ImageMagick and Pillow, wall and CPU time (see
# formats_run.py).
# usage: bench/formats_run.sh DORNEX [N]
exec /usr/bin/python3 "$(dirname "$0")/formats_run.py" "$@"
