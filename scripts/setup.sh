#!/usr/bin/env bash
# Installs what DORNEL needs on a Debian machine (as root, or with sudo) and
# builds it into build/. Usage: scripts/setup.sh [extra cmake options]
# DORNEL_TARGET=dornex builds only that target (and what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev netpbm imagemagick python3-pil giflib-tools xvfb xauth x11-utils xdotool console-setup-linux
          clang libclang-rt-14-dev tmux groff-base ccache)
source scripts/install_missing.sh
install_missing "${packages[@]}"
# ccache keeps compiled files from one run to the next, also between clones
# in other folders (paths are taken relative to the clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build build -j"$(nproc)" ${DORNEL_TARGET:+--target "$DORNEL_TARGET"}
