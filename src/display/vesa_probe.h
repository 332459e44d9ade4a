// Rebuilding the mode tables from a VESA BIOS's mode list at start-up.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// Asks the VESA BIOS for its modes and rebuilds the three mode tables, the
// chip name and key ("VESA") and the memory size from them. Returns 0 (also
// when there is no VESA BIOS or /V was given), or -5 when the work array
// cannot be allocated (the tables then stand). Ends the program with 255
// when the BIOS answers without the "VESA" signature.
int16_t probe_vesa_modes();

// The same against the given video BIOS entry (probe_vesa_modes passes
// video_bios); lets the probe be run against BIOS answers built elsewhere.
using VideoBiosFn = void (*)(BiosRegs&);
int16_t probe_vesa_modes_with(VideoBiosFn bios);

// Longest mode list the probe walks when the list has no end marker.
constexpr int kVesaListLimit = 1024;
