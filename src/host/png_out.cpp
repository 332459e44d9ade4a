#include "host/png_out.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr int kFastestDeflate = 1;  // zlib's Z_BEST_SPEED
constexpr int kRunLengthStrategy = 3;  // zlib's Z_RLE: matches at distance one only
constexpr int kArchiveDeflate = 6;     // zlib's Z_DEFAULT_COMPRESSION level

// libpng reports errors by longjmp; the message is kept for the caller.
struct PngJob {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[128] = {};
};

void on_error(png_structp png, png_const_charp text) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", text);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Every row in one call; false after an error, with job.message set.
bool encode(PngJob& job, const mach::Frame& frame, png_bytep* rows) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_init_io(job.png, job.file);
  // Screens are flat colours and repeated rows: the Sub filter turns runs of
  // one colour into zeros, and run-length deflate at its fastest level keeps
  // the file small while a capture stays cheap, so that a screenshot in the
  // middle of a script costs little beside the run.
  png_set_compression_level(job.png, kFastestDeflate);
  png_set_compression_strategy(job.png, kRunLengthStrategy);
  png_set_filter(job.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(job.png, job.info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(job.png, job.info);
  png_write_image(job.png, rows);
  png_write_end(job.png, nullptr);
  return true;
}

// Every row of a picture in one call; false after an error.
bool encode_picture(PngJob& job, const PictureImage& p, int bit_depth, png_bytep* rows) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_init_io(job.png, job.file);
  // Kept, not looked at in passing. Palette rows are written unfiltered
  // (filters predict neighbouring values, which indexes are not) at
  // deflate's usual level. RGB rows take the filter that suits each row, and
  // the filtered rows, small differences mostly, are deflated as runs: on
  // the mixed pictures of bench/archive_run.sh that was both smaller and
  // several times faster than the usual level's search for distant matches.
  const bool indexed = !p.palette.empty();
  png_set_compression_level(job.png, kArchiveDeflate);
  if (!indexed) png_set_compression_strategy(job.png, kRunLengthStrategy);
  png_set_filter(job.png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
  png_set_IHDR(job.png, job.info, png_uint_32(p.width), png_uint_32(p.height), bit_depth,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (indexed) {
    png_color entries[256];
    const size_t count = p.palette.size() / 3;
    for (size_t i = 0; i < count; ++i)
      entries[i] = png_color{p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]};
    png_set_PLTE(job.png, job.info, entries, int(count));
  }
  png_write_info(job.png, job.info);
  png_write_image(job.png, rows);
  png_write_end(job.png, nullptr);
  return true;
}

// The bits a pixel that `entries` palette entries need.
int index_bits(size_t entries) {
  if (entries <= 2) return 1;
  if (entries <= 4) return 2;
  if (entries <= 16) return 4;
  return 8;
}

// Opens `path`, sets libpng up to write to it and runs `encode` (one of the
// two above) over the job; then closes the file, and removes it after any
// error, with `error` set.
template <typename Encode>
bool write_job(const std::string& path, std::string& error, Encode encode) {
  PngJob job;
  job.file = std::fopen(path.c_str(), "wb");
  if (!job.file) {
    error = std::strerror(errno);
    return false;
  }
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
  job.info = job.png ? png_create_info_struct(job.png) : nullptr;
  bool ok = job.info && encode(job);
  if (!job.info) std::snprintf(job.message, sizeof job.message, "out of memory");
  png_destroy_write_struct(&job.png, &job.info);
  if (std::fclose(job.file) != 0 && ok) {
    ok = false;
    std::snprintf(job.message, sizeof job.message, "%s", std::strerror(errno));
  }
  if (!ok) {
    error = job.message;
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace

bool write_picture_png(const std::string& path, const PictureImage& p, std::string& error) {
  const bool indexed = !p.palette.empty();
  const size_t per_pixel = indexed ? 1 : 3;
  if (p.width <= 0 || p.height <= 0 || p.pixels.size() < size_t(p.width) * size_t(p.height) * per_pixel ||
      p.palette.size() % 3 != 0 || p.palette.size() > 768) {
    error = "no picture to write";
    return false;
  }
  const int bits = indexed ? index_bits(p.palette.size() / 3) : 8;
  // Fewer than 8 bits a pixel: the rows packed, the leftmost pixel highest.
  std::vector<uint8_t> packed;
  size_t stride = size_t(p.width) * per_pixel;
  const uint8_t* base = p.pixels.data();
  if (bits < 8) {
    const int per_byte = 8 / bits;
    stride = (size_t(p.width) + per_byte - 1) / per_byte;
    packed.assign(stride * size_t(p.height), 0);
    for (int y = 0; y < p.height; ++y) {
      const uint8_t* in = base + size_t(y) * size_t(p.width);
      uint8_t* out = packed.data() + size_t(y) * stride;
      for (int x = 0; x < p.width; ++x)
        out[x / per_byte] |= uint8_t(in[x] << (8 - bits * (x % per_byte + 1)));
    }
    base = packed.data();
  }
  std::vector<png_bytep> rows(size_t(p.height));
  for (int y = 0; y < p.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(base + size_t(y) * stride);
  return write_job(path, error, [&](PngJob& job) { return encode_picture(job, p, bits, rows.data()); });
}

bool write_png(const std::string& path, const mach::Frame& frame, std::string& error) {
  size_t need = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3;
  if (frame.width <= 0 || frame.height <= 0 || frame.rgb.size() < need) {
    error = "no picture to write";
    return false;
  }
  std::vector<png_bytep> rows(size_t(frame.height));
  for (int y = 0; y < frame.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(frame.rgb.data() + size_t(y) * size_t(frame.width) * 3);
  return write_job(path, error, [&](PngJob& job) { return encode(job, frame, rows.data()); });
}

}  // namespace host
