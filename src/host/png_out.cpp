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

}  // namespace

bool write_png(const std::string& path, const mach::Frame& frame, std::string& error) {
  size_t need = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3;
  if (frame.width <= 0 || frame.height <= 0 || frame.rgb.size() < need) {
    error = "no picture to write";
    return false;
  }
  std::vector<png_bytep> rows(size_t(frame.height));
  for (int y = 0; y < frame.height; ++y)
    rows[size_t(y)] = const_cast<png_bytep>(frame.rgb.data() + size_t(y) * size_t(frame.width) * 3);
  PngJob job;
  job.file = std::fopen(path.c_str(), "wb");
  if (!job.file) {
    error = std::strerror(errno);
    return false;
  }
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
  job.info = job.png ? png_create_info_struct(job.png) : nullptr;
  bool ok = job.info && encode(job, frame, rows.data());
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

}  // namespace host
