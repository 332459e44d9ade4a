// libFuzzer target: the ColoRIX / EGA Paint decoder's header and pixel phases
// on arbitrary bytes, against the emulated PC. The first byte picks the
// extension (SCI for 256 colours; SCG, SCR or SCP for planar pictures) and,
// with bit 2, pads or cuts an SCR or SCP file to the exact length of an EGA
// Paint screen. Any crash, sanitizer report or endless loop is a finding.
#include "planar_fuzz_machine.h"

#include "decode/colorix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[4] = {"F.SCI", "F.SCG", "F.SCR", "F.SCP"};
  const int kind = data[0] & 3;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 4) && kind >= 2) file.resize(kind == 2 ? kEgaPaintScrBytes : kEgaPaintScpBytes);
  fuzzing::decode_file(file.data(), file.size(), kNames[kind], decode_colorix);
  return 0;
}
