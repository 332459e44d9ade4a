// The decoder table: one decoder per file type, indexed by FileType.
#include "decode/decoder.h"

#include "decode/bmp.h"
#include "decode/colorix.h"
#include "decode/gif.h"
#include "decode/pictor.h"
#include "decode/tiff.h"

PictureFields picture;

namespace {
// File types whose decoders have not been built answer "mode not supported".
int16_t decode_not_built(int16_t, uint16_t, int16_t) { return kNotSupported; }
}  // namespace

const DecodeFn kDecoders[kFileTypeCount] = {
    decode_gif,        // GIF
    decode_pictor,     // PIC
    decode_not_built,  // CUT
    decode_not_built,  // PCX
    decode_colorix,    // SCx
    decode_not_built,  // LBM
    decode_not_built,  // MAC
    decode_not_built,  // TGA
    decode_not_built,  // IFF (read as LBM)
    decode_gif,        // FRA: GIF under another name
    decode_not_built,  // BIF
    decode_bmp,        // BMP
    decode_tiff,       // TIF
};
