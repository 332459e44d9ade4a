// The table of the viewer's writer keys.
#include "encode/writers.h"

#include "encode/bmp_writer.h"
#include "encode/colorix_writer.h"
#include "encode/cut_writer.h"
#include "encode/gif_writer.h"
#include "encode/lbm_writer.h"
#include "encode/pcx_writer.h"
#include "encode/pictor_writer.h"
#include "encode/targa_writer.h"
#include "encode/tiff_writer.h"

namespace {

const WriterKey kWriterKeys[] = {
    {'G', write_gif, 0, kGifPlain},
    {'I', write_gif, 1, kGifPlain},
    {'<', write_gif, 0, kGifCounterClockwise},
    {'>', write_gif, 0, kGifClockwise},
    {'U', write_gif, 0, kGifUpsideDown},
    {'M', write_gif, 0, kGifMirrored},
    {'Z', write_pcx, 0, 0},
    {'W', write_bmp, 0, 0},
    {'T', write_targa, 0, 0},
    {'S', write_tiff, 0, 0},
    {'D', write_lbm, 0, 0},
    {'C', write_cut, 0, 0},
    {'P', write_pictor, 0, 0},
    {'R', write_colorix, 0, 0},
};

}  // namespace

const WriterKey* find_writer_key(int16_t key) {
  for (const WriterKey& w : kWriterKeys)
    if (w.key == key) return &w;
  return nullptr;
}
