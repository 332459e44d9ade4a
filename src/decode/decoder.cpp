// The decoder table: one decoder per file type, indexed by FileType.
#include "decode/decoder.h"

#include "state/state.h"
#include "decode/bif.h"
#include "decode/bmp.h"
#include "decode/colorix.h"
#include "decode/cut.h"
#include "decode/gif.h"
#include "decode/iff.h"
#include "decode/macpaint.h"
#include "decode/pcx.h"
#include "decode/pictor.h"
#include "decode/targa.h"
#include "decode/tiff.h"

PictureFields picture;
DataEnd data_end;

void note_data_ended(int32_t rows) {
  if (data_end.ended) return;
  data_end.ended = 1;
  data_end.rows = int16_t(rows < 0 ? 0 : rows > 0x7FFF ? 0x7FFF : rows);
}

const DecodeFn kDecoders[kFileTypeCount] = {
    decode_gif,        // GIF
    decode_pictor,     // PIC
    decode_cut,        // CUT
    decode_pcx,        // PCX
    decode_colorix,    // SCx
    decode_iff,        // LBM
    decode_macpaint,   // MAC
    decode_targa,      // TGA
    decode_iff,        // IFF (read as LBM)
    decode_gif,        // FRA: GIF under another name
    decode_bif,        // BIF
    decode_bmp,        // BMP
    decode_tiff,       // TIF
};

int16_t shown_row_pixels() {
  return state.double_size ? int16_t(state.shown_width / 2) : state.shown_width;
}
