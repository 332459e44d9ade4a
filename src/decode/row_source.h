// Row sources: the PCX, Targa and TIFF decoders, the colour reduction and the
// picture writers describe where rows come from in the one RowSource record
// (core/state.h) and ask read_row for the next row.
#pragma once
#include <cstdint>

#include "state/state.h"

// RowSource.source: where the rows come from.
constexpr uint16_t kSourcePcx = 3, kSourceTarga = 7, kSourceTiffLzw = 11, kSourceTiffStrips = 12,
                   kSourceScreen = 13, kSourceBmp = 14;
// RowSource.convert: rows are converted to 15-bit values for the colour reduction.
constexpr uint16_t kConvertTo15 = 3;

// Reads the next row into source->row and returns its byte count (the
// converted count when `convert` is 3); 0 when no rows are left or the
// source type delivers none; -1 when a file read failed. Every call counts
// rows_left down, also one that delivers nothing.
int16_t read_row(RowSource* source);

// True once a PCX or packed Targa source has taken the last byte of its
// file with no run still going: no row after it is drawn, so a reader that
// only looks at the rows (the colour count) may stop there.
bool row_source_ended(const RowSource* source);

// One display row back from the screen (source type 13): from line `top`,
// starting at pixel margin_x; pixel_bytes x row_bytes bytes of each of
// `planes` planes, plane after plane, but never more than `row_size` bytes
// in all (the size of the buffer at `row`; 0 stands for the scratch
// buffer's). Returns the bytes copied.
int16_t read_screen_row(RowSource* source);

// Spreads `byte_count` bytes of packed pixels (the first pixel in the most
// significant bits) in place to one byte per pixel; returns the pixel count.
// The buffer must hold byte_count x pixels_per_byte bytes. With a
// pixels_per_byte other than 2, 4 or 8 nothing is spread.
uint16_t unpack_pixels(uint8_t* buffer, uint16_t byte_count, uint8_t pixels_per_byte);

// The reverse, in place: `pixel_count` one-byte pixels packed
// `pixels_per_byte` to a byte (a last partial byte is filled with zero bits);
// returns the byte count.
uint16_t pack_pixels(uint8_t* buffer, uint16_t pixel_count, uint8_t pixels_per_byte);

// Spreads `planes` bit planes of `line_bytes` bytes each, one after the other
// at `source`, into 8 x line_bytes pixels at `dest`: plane k gives bit k.
void bit_planes_to_bytes(const uint8_t* source, uint8_t* dest, uint16_t line_bytes, uint8_t planes);
