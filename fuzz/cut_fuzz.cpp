// libFuzzer target: the CUT decoder's header and pixel phases on arbitrary
// bytes. The first byte splits the input: 16 times its value bytes become the
// palette file (none when 0), the rest the picture.
#include <algorithm>

#include "decode/cut.h"
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzz::start_machine("cut");
    started = true;
  }
  if (size == 0) return 0;
  const size_t pal = std::min(size - 1, size_t(data[0]) * 16);
  if (pal) {
    fuzz::write_file("F.PAL", data + 1, pal);
  } else {
    fuzz::remove_file("F.PAL");
  }
  fuzz::write_file("F.CUT", data + 1 + pal, size - 1 - pal);
  fuzz::run_decoder(decode_cut, "F.CUT", data, size);
  return 0;
}
