// libFuzzer target: the Targa decoder's header and pixel phases on arbitrary
// bytes, against the emulated PC in mode 13h. Any crash, sanitizer report or
// endless loop is a finding.
#include "decode/targa.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzzpc::start_machine("dornel_targa_fuzz_");
    started = true;
  }
  fuzzpc::show(data, size, "F.TGA", decode_targa);
  return 0;
}
