// The picture's colours in the adapter: loading the DAC or the EGA palette
// registers, the function-key adjustments and colour cycling.
#pragma once
#include <cstdint>

// Set by the decoders when the palette tables hold colours to be shown;
// load_palette does nothing while it is 0.
extern int16_t palette_pending;

// Loads dac_palette (DAC modes, the 8514/A) or ega_palette (EGA registers)
// into the adapter.
void load_palette();
// F1 to F10 (scan codes 0x3B to 0x44): red, green, blue down and up,
// contrast down and up, darker, brighter; then load_palette.
void adjust_palette(uint8_t scan_code);
// Rotates the palette every `speed` vertical retraces until `seconds` have
// passed (0: no limit), Enter (0, the cycled colours become the palette) or
// Escape (10). -5 when the work array cannot be allocated.
int16_t cycle_colours(int16_t seconds, int16_t speed);

// The entry of the first `entries` of `palette` nearest to `rgb`: 0 distance
// wins at once, else the first smallest distance below 49152 (0 when none).
// `distance` receives the best distance (0xFFFF when no entry was below).
uint8_t nearest_colour(const uint8_t* rgb, const uint8_t* palette, int entries, uint16_t* distance);
constexpr uint16_t kCloseDistance = 300;  // a best distance from here on is "not close"
