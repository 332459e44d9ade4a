// The VGA core's saved state: every register file, the DAC, the mode, banks,
// display start and the whole video memory, little-endian, behind a tag and a
// version. The loader reads into a fresh record and takes it only when all of
// it is present and consistent with this machine.
#include <cstring>
#include "machine/vga_core.h"
#include "machine/vga_internal.h"

namespace mach {

namespace {

using vga::VgaState;

constexpr uint8_t kTag[4] = {'V', 'G', 'A', 'S'};
constexpr uint8_t kVersion = 2;  // 2: window bases in addresses, not banks
constexpr uint16_t kMaxDimension = 4096;  // larger than any mode; bounds the scanout frame

struct Writer {
  std::vector<uint8_t>& out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    u16(uint16_t(v));
    u16(uint16_t(v >> 16));
  }
  void bytes(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};

// Every read checks the remaining length; after a short read `ok` is false
// and later reads give zeros.
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  bool have(size_t n) {
    ok = ok && size_t(end - p) >= n;
    return ok;
  }
  uint8_t u8() { return have(1) ? *p++ : 0; }
  uint16_t u16() {
    const uint16_t lo = u8();
    return uint16_t(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
  }
  bool flag() {
    const uint8_t v = u8();
    ok = ok && v <= 1;
    return v != 0;
  }
  void bytes(uint8_t* dst, size_t n) {
    if (!have(n)) return;
    std::memcpy(dst, p, n);
    p += n;
  }
};

void write_mode(Writer& w, const VgaModeInfo& m) {
  w.u8(uint8_t(m.layout));
  w.u16(m.width);
  w.u16(m.height);
  w.u32(m.bytes_per_line);
  w.u8(m.has_dac);
  w.u8(m.red_first);
}

void read_mode(Reader& r, VgaModeInfo& m) {
  const uint8_t layout = r.u8();
  r.ok = r.ok && layout <= uint8_t(VgaLayout::direct32);
  m.layout = VgaLayout(layout);
  m.width = r.u16();
  m.height = r.u16();
  r.ok = r.ok && m.width <= kMaxDimension && m.height <= kMaxDimension;
  m.bytes_per_line = r.u32();
  m.has_dac = r.flag();
  m.red_first = r.flag();
}

void write_registers(Writer& w, const VgaState& s) {
  w.u8(s.seq.index);
  for (int i = 0; i < 256; ++i) w.u8(vga::seq_get(s.seq, uint8_t(i)));
  w.u8(s.gc.index);
  for (int i = 0; i < 256; ++i) w.u8(vga::gc_get(s.gc, uint8_t(i)));
  w.u8(s.crtc.index);
  for (int i = 0; i < 256; ++i) w.u8(vga::crtc_get(s.crtc, uint8_t(i)));
  w.u8(s.attr.index);
  w.u8(s.attr.data_next);
  for (int i = 0; i < 32; ++i) w.u8(vga::attr_get(s.attr, uint8_t(i)));
  w.u8(s.misc_output);
  w.bytes(s.latch.data(), 4);
}

void read_registers(Reader& r, VgaState& s) {
  s.seq.index = r.u8();
  for (int i = 0; i < 256; ++i) vga::seq_set(s.seq, uint8_t(i), r.u8());
  s.gc.index = r.u8();
  for (int i = 0; i < 256; ++i) vga::gc_set(s.gc, uint8_t(i), r.u8());
  s.crtc.index = r.u8();
  for (int i = 0; i < 256; ++i) vga::crtc_set(s.crtc, uint8_t(i), r.u8());
  s.attr.index = r.u8();
  s.attr.data_next = r.flag();
  for (int i = 0; i < 32; ++i) vga::attr_set(s.attr, uint8_t(i), r.u8());
  s.misc_output = r.u8();
  r.bytes(s.latch.data(), 4);
}

void write_dac(Writer& w, const vga::DacRegs& d) {
  for (const auto& e : d.rgb) w.bytes(e.data(), 3);
  for (uint8_t v : {d.pel_mask, d.write_index, d.read_index, d.write_step, d.read_step}) w.u8(v);
  w.bytes(d.pending.data(), 3);
  w.u8(d.reading);
}

void read_dac(Reader& r, vga::DacRegs& d) {
  for (auto& e : d.rgb) {
    r.bytes(e.data(), 3);
    for (auto& c : e) c &= 0x3F;
  }
  d.pel_mask = r.u8();
  d.write_index = r.u8();
  d.read_index = r.u8();
  d.write_step = r.u8();
  d.read_step = r.u8();
  r.ok = r.ok && d.write_step < 3 && d.read_step < 3;
  r.bytes(d.pending.data(), 3);
  d.reading = r.flag();
}

}  // namespace

void vga_save_state(std::vector<uint8_t>& out) {
  const VgaState& s = vga::state();
  Writer w{out};
  w.bytes(kTag, 4);
  w.u8(kVersion);
  w.u8(s.ega_only);
  w.u32(uint32_t(s.mem.size()));
  write_mode(w, s.mode);
  write_registers(w, s);
  write_dac(w, s.dac);
  for (uint32_t v : {s.read_base, s.write_base, s.start_high, s.status_reads}) w.u32(v);
  w.bytes(s.mem.data(), s.mem.size());
}

// The saved adapter must be this one (EGA or VGA, same memory size); on any
// failure nothing changes and `p` stays where it was.
bool vga_load_state(const uint8_t*& p, const uint8_t* end) {
  VgaState& cur = vga::state();
  if (!p || !end || end < p) return false;
  Reader r{p, end};
  uint8_t tag[4] = {};
  r.bytes(tag, 4);
  if (!r.ok || std::memcmp(tag, kTag, 4) != 0 || r.u8() != kVersion) return false;
  if (r.flag() != cur.ega_only || r.u32() != cur.mem.size() || !r.ok) return false;
  VgaState s;
  s.ega_only = cur.ega_only;
  s.mem_mask = cur.mem_mask;
  read_mode(r, s.mode);
  read_registers(r, s);
  read_dac(r, s.dac);
  s.read_base = r.u32();
  s.write_base = r.u32();
  s.start_high = r.u32();
  s.status_reads = r.u32();
  if (!r.have(cur.mem.size())) return false;
  s.mem.assign(r.p, r.p + cur.mem.size());
  r.p += cur.mem.size();
  cur = std::move(s);
  p = r.p;
  return true;
}

}  // namespace mach
