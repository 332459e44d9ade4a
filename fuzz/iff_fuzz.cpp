// libFuzzer target: the LBM decoder's header and pixel phases on arbitrary bytes.
#include "decode/iff.h"
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzz::start_machine("iff");
    started = true;
  }
  fuzz::write_file("F.LBM", data, size);
  fuzz::run_decoder(decode_iff, "F.LBM", data, size);
  return 0;
}
