// The single-file run mode: one picture shown, then the viewer's commands.
#pragma once
#include <cstdint>

// `spec` without an extension gains ".GIF". Returns the viewer's result, 0
// for a plain end, or the negative result code of the view.
int16_t view_single(const char* spec);
