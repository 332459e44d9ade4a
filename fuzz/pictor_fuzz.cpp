// libFuzzer target: the Pictor / PC Paint decoder's header and pixel phases
// on arbitrary bytes, against the emulated PC: planar pictures in mode 12h
// (to the planes, and into a memory image), the others in mode 13h. Any
// crash, sanitizer report or endless loop is a finding.
#include "planar_fuzz_machine.h"

#include "decode/pictor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::decode_file(data, size, "F.PIC", decode_pictor);
  return 0;
}
