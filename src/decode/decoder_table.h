// The decoder table: one decoder per file type, indexed by FileType.
#pragma once

#include "decode/decoder.h"
#include "state/results.h"

extern const DecodeFn kDecoders[kFileTypeCount];
