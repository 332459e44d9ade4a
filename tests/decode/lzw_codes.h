// Test-only LZW code writers: codes packed at the widths the expander expects,
// and a small GIF-style encoder, so the tests build their streams from bytes.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace lzwtest {

// Packs codes at the width a decoder uses at that point of the stream: it
// follows the decoder's next free code, so hand-written code lists come out
// exactly as an encoder would write them.
class CodeWriter {
 public:
  CodeWriter(int code_size, bool tiff = false) : size_(code_size), tiff_(tiff) { reset(); }

  void put(int code) {
    write_bits(uint32_t(code), width_);
    if (code == clear()) {
      reset();
    } else if (code == clear() + 1) {
    } else if (first_) {
      first_ = false;
    } else {
      if (next_free_ < 4096) ++next_free_;
      if (next_free_ + (tiff_ ? 1 : 0) >= (1 << width_) && width_ < 12) ++width_;
    }
  }
  int clear() const { return 1 << size_; }
  int end() const { return clear() + 1; }
  int next_free() const { return next_free_; }
  int width() const { return width_; }

  // The packed bytes, the partial last byte included.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = out_;
    if (bit_count_ > 0) out.push_back(tiff_ ? uint8_t(acc_ << (8 - bit_count_)) : uint8_t(acc_));
    return out;
  }

 private:
  void reset() {
    next_free_ = clear() + 2;
    width_ = size_ + 1;
    first_ = true;
  }
  void write_bits(uint32_t code, int width) {
    if (tiff_) {
      acc_ = (acc_ << width) | code;
      bit_count_ += width;
      while (bit_count_ >= 8) {
        out_.push_back(uint8_t(acc_ >> (bit_count_ - 8)));
        bit_count_ -= 8;
      }
      acc_ &= (1u << bit_count_) - 1;
    } else {
      acc_ |= code << bit_count_;
      bit_count_ += width;
      while (bit_count_ >= 8) {
        out_.push_back(uint8_t(acc_));
        acc_ >>= 8;
        bit_count_ -= 8;
      }
    }
  }
  int size_;
  bool tiff_;
  int next_free_ = 0, width_ = 0;
  bool first_ = true;
  uint32_t acc_ = 0;
  int bit_count_ = 0;
  std::vector<uint8_t> out_;
};

// GIF data sub-blocks of at most `block` bytes and the zero terminator.
inline std::vector<uint8_t> sub_blocks(const std::vector<uint8_t>& data, size_t block = 255) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < data.size(); i += block) {
    const size_t n = std::min(block, data.size() - i);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
  }
  out.push_back(0);
  return out;
}

enum class TableFull { clear, keep };

// LZW-encodes pixels (each below 2^code_size). With TableFull::keep the
// encoder never sends a clear code once the table is full and goes on with
// the full table (a deferred clear).
inline std::vector<uint8_t> encode(const std::vector<uint8_t>& pixels, int code_size,
                                   TableFull full = TableFull::clear, bool tiff = false,
                                   bool with_end = true) {
  CodeWriter w(code_size, tiff);
  std::map<std::pair<int, int>, int> table;
  const int clear = 1 << code_size;
  int next = clear + 2;
  const int limit = tiff ? 4095 : 4096;  // TIFF widens one code early
  w.put(clear);
  int prefix = -1;
  for (uint8_t p : pixels) {
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    auto it = table.find({prefix, p});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    w.put(prefix);
    if (next < limit) {
      table[{prefix, p}] = next++;
    } else if (full == TableFull::clear) {
      w.put(clear);
      table.clear();
      next = clear + 2;
    }
    prefix = p;
  }
  if (prefix >= 0) w.put(prefix);
  if (with_end) w.put(clear + 1);
  return w.bytes();
}

}  // namespace lzwtest
