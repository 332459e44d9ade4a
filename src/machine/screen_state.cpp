// The kept screen: the display's state in a host file between runs.
// Layout: "DORNSCR1", payload length (u32 LE), CRC-32 of the payload (u32 LE),
// then the payload of video_save_state. Written to a temporary file that is
// renamed into place, so a run that dies mid-write leaves the old screen.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/video.h"

namespace mach {
namespace {

constexpr char kMagic[8] = {'D', 'O', 'R', 'N', 'S', 'C', 'R', '1'};
constexpr size_t kHeaderSize = sizeof kMagic + 8;
constexpr uint32_t kMaxPayload = 64u << 20;  // far above any video memory we emulate

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

bool read_whole(const std::string& path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

bool machine_save_screen(const std::string& host_file) {
  std::vector<uint8_t> payload;
  video_save_state(payload);
  if (payload.size() > kMaxPayload) return false;
  std::vector<uint8_t> file(kMagic, kMagic + sizeof kMagic);
  put32(file, uint32_t(payload.size()));
  put32(file, crc32(payload.data(), payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());

  std::error_code ec;
  const std::filesystem::path target(host_file);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temp = host_file + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out.flush()) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool machine_load_screen(const std::string& host_file) {
  std::vector<uint8_t> file;
  if (!read_whole(host_file, file) || file.size() < kHeaderSize) return false;
  if (!std::equal(kMagic, kMagic + sizeof kMagic, file.begin())) return false;
  const uint32_t length = get32(file.data() + 8), crc = get32(file.data() + 12);
  if (length != file.size() - kHeaderSize) return false;
  const std::vector<uint8_t> payload(file.begin() + kHeaderSize, file.end());
  if (crc32(payload.data(), payload.size()) != crc) return false;
  return video_load_state(payload);
}

}  // namespace mach
