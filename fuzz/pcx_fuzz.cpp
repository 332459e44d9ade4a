// libFuzzer target: the PCX decoder's header and pixel phases on arbitrary
// bytes, against the emulated PC in mode 13h. Any crash, sanitizer report or
// endless loop is a finding.
#include "decode/pcx.h"
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    fuzzpc::start_machine("dornel_pcx_fuzz_");
    started = true;
  }
  fuzzpc::show(data, size, "F.PCX", decode_pcx);
  return 0;
}
