// The output name dialogue over the picture, before a writer or the Targa
// expansion creates a file.
#pragma once
#include <cstdint>

// Gives `path` the extension, asks whether to convert, and settles a name
// clash. 0 or 27.
int16_t choose_output_name(char* path, const char* extension);
