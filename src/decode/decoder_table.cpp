#include "decode/decoder_table.h"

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
