// The commands while a picture is on the screen.
#pragma once
#include <cstdint>

#include "state/viewing.h"

int16_t viewer_commands(const char* name, int16_t picture_width);
