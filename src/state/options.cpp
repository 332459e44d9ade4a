/*
 * Splits a file spec into its folder and pattern and stores the pattern and the rebuilt spec in
 * the shared state.
 */
#include "state/options.h"

#include <cstdio>
#include <cstring>

#include "state/state.h"

namespace {
void append_bounded(char* dst, const char* src) {
  const size_t n = std::strlen(dst);
  if (n < size_t(kPathBuf)) std::snprintf(dst + n, kPathBuf - n, "%s", src);
}
}  // namespace

// With "C:NAME.GIF" the cut is the colon, so dir_out is "C:\", spec_name "NAME.GIF" and filespec
// "C:\NAME.GIF"; "D:\PICS\" gives spec_name "*.*".
char* split_spec(const char* path, char* dir_out) {
  const char* cut = std::strrchr(path, '\\');
  const bool has_backslash = cut != nullptr;
  if (!cut) cut = std::strrchr(path, ':');
  const size_t dir_len = cut ? size_t(cut - path + 1) : 0;
  std::snprintf(dir_out, kPathBuf, "%.*s", int(dir_len), path);
  // A drive letter followed directly by a name means the drive's root.
  if (cut && !has_backslash) append_bounded(dir_out, "\\");
  std::snprintf(state.spec_name, kPathBuf, "%s", *(path + dir_len) ? path + dir_len : "*.*");
  std::snprintf(state.filespec, kPathBuf, "%s%s", dir_out, state.spec_name);
  return dir_out;
}
