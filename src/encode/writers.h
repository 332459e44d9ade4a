// The viewer's writer keys and the writers behind them.
#pragma once
#include <cstdint>

// Every writer takes the output base path (kPathBuf bytes; it becomes the
// output path) and returns 0, 27 or a negative result. The two numbers are
// the GIF writer's interlace flag and variant; the others ignore them.
using WriterFn = int16_t (*)(char* base_path, int16_t interlace, int16_t variant);

struct WriterKey {
  char key;  // upper case, as the key reader delivers letters
  WriterFn run;
  int16_t interlace;
  int16_t variant;
};

// The writer of a viewer key, or null.
const WriterKey* find_writer_key(int16_t key);
