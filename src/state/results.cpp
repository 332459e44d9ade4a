/*
 * Chooses the picture file type from a name's extension and turns a result code into its message
 * text. set_file_type also remembers the extension, so it must run for a file before its "not a
 * valid" message is built.
 */
#include "state/results.h"

#include <cstdio>
#include <cstring>

#include "state/state.h"

const char* const kExtensions[kFileTypeCount] = {"GIF", "PIC", "CUT", "PCX", "SCx", "LBM", "MAC",
                                                 "TGA", "IFF", "FRA", "BIF", "BMP", "TIF"};

namespace {
const char* last_extension = nullptr;  // remembered for the "not a valid" message
}

const char* find_extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (!dot || std::strlen(dot + 1) > 3) return nullptr;
  return dot + 1;
}

// Only two characters count, so GIX selects GIF; "SCx" matches any SC.
void set_file_type(const char* name) {
  last_extension = find_extension(name);
  // An extension that is missing or shorter than two characters leaves file_type as it was.
  if (!last_extension || std::strlen(last_extension) < 2) return;
  for (int16_t t = 0; t < kFileTypeCount; ++t) {
    if (std::strncmp(last_extension, kExtensions[t], 2) == 0) {
      // A match on IFF selects the LBM type and one on FRA selects GIF; other matches keep their
      // table index.
      state.file_type = t == kIff ? int16_t(kLbm) : t == kFra ? int16_t(kGif) : t;
      return;
    }
  }
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// `out` is emptied first, so a code without a message gives an empty string.
void result_message(int16_t code, const char* name, char* out, int size) {
  out[0] = 0;
  const char* ext = last_extension ? last_extension : "";
  switch (code) {
    case kCantOpen: std::snprintf(out, size, "Can't open %s", name); break;
    case kNotValid: std::snprintf(out, size, "%s is not a valid %s file", name, ext); break;
    case kFileError: std::snprintf(out, size, "File error in %s", name); break;
    case kCantWrite: std::snprintf(out, size, "Can't open output file, disk may be full"); break;
    case kNoMemory: std::snprintf(out, size, "Not enough memory"); break;
    case kSizeConflict: std::snprintf(out, size, "Image and screen sizes conflict in %s", name); break;
    case kNotSupported: std::snprintf(out, size, "This mode not supported."); break;
    case kNo8514: std::snprintf(out, size, "8514A interface not present."); break;
    default:
      // Codes below kNo8514 give a message only for GIF files; for other types the text stays
      // empty.
      if (code < kNo8514 && state.file_type == kGif) std::snprintf(out, size, "Bad code in %s", name);
      break;
  }
}
