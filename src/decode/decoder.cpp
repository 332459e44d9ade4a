// What the decoders share: the picture's fields and where its data ended.
#include "decode/decoder.h"

#include "state/state.h"

PictureFields picture;
DataEnd data_end;

void note_data_ended(int32_t rows) {
  if (data_end.ended) return;
  data_end.ended = 1;
  data_end.rows = int16_t(rows < 0 ? 0 : rows > 0x7FFF ? 0x7FFF : rows);
}

int16_t shown_row_pixels() {
  return state.double_size ? int16_t(state.shown_width / 2) : state.shown_width;
}
