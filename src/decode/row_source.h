// Row sources: the PCX, Targa and TIFF decoders, the colour reduction and the
// picture writers describe where rows come from in the one RowSource record
// (state/state.h) and ask read_row for the next row.
#pragma once
#include <cstdint>

#include "state/state.h"

// RowSource.source: where the rows come from.
constexpr uint16_t kSourcePcx = 3, kSourceTarga = 7, kSourceTiffLzw = 11, kSourceTiffStrips = 12,
                   kSourceScreen = 13, kSourceBmp = 14;
// RowSource.convert: rows are converted to 15-bit values for the colour reduction.
constexpr uint16_t kConvertTo15 = 3;

// Reads the next row into source->row and returns its byte count (the
// converted count when `convert` is 3; more than 32767 bytes in a row buffer
// larger than kScratchSize); 0 when no rows are left or the
// source type delivers none; -1 when a file read failed. Every call counts
// rows_left down, also one that delivers nothing.
int32_t read_row(RowSource* source);

// True once a PCX or packed Targa source has taken the last byte of its
// file with no run still going: no row after it is drawn, so a reader that
// only looks at the rows (the colour count) may stop there.
bool row_source_ended(const RowSource* source);

// The row readers read_row hands each source type to; each lives in its
// decoder's file (pcx.cpp, targa.cpp, tiff.cpp, bmp.cpp).
//
// Source type 3: the next row, run-length decoded, with its planes combined
// into one byte per pixel (or into 3 or 4 bytes per pixel for 24- and 32-bit
// pictures).
int32_t read_pcx_row(RowSource* source);
// The PCX file has ended with no run pending: every row after it is zeros.
bool pcx_data_ended();
// Source type 7: the next Targa row in file order, each pixel stored at its
// place (right-to-left rows are mirrored into place). Run packets carry on
// from one row into the next. -1 when a raw file's block read delivers
// nothing.
int32_t read_targa_row(RowSource* source);
// A packed Targa file whose bytes are all taken, with no repeated pixel
// still running: the rows after it would be zeros read past the end.
bool targa_data_ended();
// Source type 12, the TIFF strip reader: the next row of the picture into
// source.row, one byte per pixel for indexed pictures (packed pixels spread)
// or the file's bytes per pixel. Result: the bytes delivered, 0 when no rows
// are left, -1 when the file delivered nothing.
int32_t read_tiff_strip_row(RowSource* source);
// Source type 14, a true-colour bitmap: the next row in file order from the
// buffered reader, its first pixels as many as the row buffer holds in 24
// bits (16-bit words are delivered as 24-bit rows, blue first, so that no
// green bit is lost); the rest of the row is passed over. Restarting refills
// the reader from the file's current position. Returns the bytes delivered,
// 0 when no rows are left.
int32_t read_bmp_row(RowSource* source);

// One display row back from the screen (source type 13): from line `top`,
// starting at pixel margin_x; pixel_bytes x row_bytes bytes of each of
// `planes` planes, plane after plane, but never more than `row_size` bytes
// in all (the size of the buffer at `row`; 0 stands for the row buffer's,
// state.row_capacity). Returns the bytes copied.
int32_t read_screen_row(RowSource* source);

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
