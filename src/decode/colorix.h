// The ColoRIX decoder (extensions beginning with SC): 256-colour pictures of
// one byte per pixel, 16-colour planar pictures (SCG, SCU, SCR, SCP), and the
// raw EGA Paint screens that an SCR or SCP file of an exact length holds.
#pragma once
#include <cstdint>

// The decoder contract of decoder.h.
int16_t decode_colorix(int16_t phase, uint16_t video_segment, int16_t to_memory);

// EGA Paint screens: 16 palette register values and four planes of 640
// pixels by 350 (SCR) or 480 (SCP) rows.
constexpr uint32_t kEgaPaintScrBytes = 112016, kEgaPaintScpBytes = 153616;
