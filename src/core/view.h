// Viewing one file: view_file with its stages (state/viewing.h).
#pragma once
#include <cstdint>

#include "state/viewing.h"

constexpr uint16_t kLzwBufferSize = 16500;
constexpr uint16_t kDecodeBufferMax = 32767;

int16_t view_file(const char* name, int16_t stage, int16_t mode_no);
