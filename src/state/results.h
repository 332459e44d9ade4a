// Result codes, file types by extension and the messages of the results.
#pragma once
#include <cstdint>

enum ResultCode : int16_t {
  kOk = 0,
  kEscape = 27,
  kCantOpen = -1,
  kNotValid = -2,
  kFileError = -3,
  kCantWrite = -4,
  kNoMemory = -5,
  kSizeConflict = -6,
  kNotSupported = -7,
  kNo8514 = -8,
};

enum FileType : int16_t {
  kGif, kPic, kCut, kPcx, kScx, kLbm, kMac, kTga, kIff, kFra, kBif, kBmp, kTif,
  kFileTypeCount
};
extern const char* const kExtensions[kFileTypeCount];

// The characters after the last '.', when there is one followed by at most
// three characters; otherwise null.
const char* find_extension(const char* name);
// Sets state.file_type from the first two characters of the extension; IFF
// becomes LBM and FRA becomes GIF. Unknown extensions leave it unchanged.
void set_file_type(const char* name);
// The part after the last backslash (the whole path when there is none).
const char* base_name(const char* path);
// Builds the message of a negative code into `out` (empty for codes >= 0).
void result_message(int16_t code, const char* name, char* out, int size);
