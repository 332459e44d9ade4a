// libFuzzer target: the BIF decoder's header and pixel phases on arbitrary bytes.
#include "decode/bif.h"
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzz::start_machine("bif");
    started = true;
  }
  fuzz::write_file("F.BIF", data, size);
  fuzz::run_decoder(decode_bif, "F.BIF", data, size);
  return 0;
}
