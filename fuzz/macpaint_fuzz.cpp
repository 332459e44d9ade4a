// libFuzzer target: the MAC decoder's header and pixel phases on arbitrary bytes.
#include "decode/macpaint.h"
#include "decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzz::start_machine("macpaint");
    started = true;
  }
  fuzz::write_file("F.MAC", data, size);
  fuzz::run_decoder(decode_macpaint, "F.MAC", data, size);
  return 0;
}
