// The terminal front end: the text screen as characters in its colours,
// graphics as half-block cells in 24-bit colour scaled to the terminal, keys
// and the mouse from the terminal's sequences.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/front.h"
#include "host/tty_input.h"
#include "host/tty_render.h"

// make_tty_front (front.h) builds it; its input and output are in
// tty_input.h and tty_render.h.
