// The one picture descriptor, the one program state and the shared palettes
// and colour tables.
#pragma once
#include <cstdint>

// The screen mode and the picture's place on it. Its byte image opens the
// resume file, so the layout is a file format: 38 bytes, little-endian.
#pragma pack(push, 1)
struct ImageDesc {
  uint16_t screen_height;
  uint16_t screen_width;
  uint16_t bytes_per_line;
  uint16_t shown_width;
  uint16_t shown_height;
  uint8_t pixel_bits;
  uint8_t pixel_bytes;
  uint8_t mode_kind;
  uint8_t component_bits;
  uint8_t reserved14;  // never set; read back into the Trident quirk flag
  uint8_t bank_step;
  uint8_t has_dac;
  uint8_t plane_count;
  uint8_t memory_units;
  uint8_t reserved19;
  int16_t margin_x;
  int16_t margin_y;
  uint16_t virtual_rows;
  uint16_t shown_virtual_rows;
  uint16_t hicolour_variant;
  uint16_t mode_params[4];
};
#pragma pack(pop)
static_assert(sizeof(ImageDesc) == 38, "ImageDesc is a 38-byte file record");

// Where rows come from: a PCX, Targa or TIFF file, an LZW stream or the screen.
struct RowSource {
  uint8_t sample_bits;
  uint8_t pixel_bits;
  uint8_t pixel_bytes;
  uint8_t row_pixel_bytes;
  uint32_t line_bytes;  // a row of the file (wider than 64 KB in the widest true-colour pictures)
  uint32_t row_bytes;
  uint8_t pixels_per_byte;
  uint16_t height;
  uint16_t width;
  uint16_t top;
  uint8_t* row;
  uint16_t rows_left;
  uint8_t planes;
  uint16_t source;
  uint16_t packing;
  uint16_t convert_option;
  uint16_t photometric;
  uint16_t restart;
  uint16_t convert;
  uint8_t* palette;
  uint8_t remap;
  uint16_t source_kind;
  uint16_t dest_kind;
  uint16_t margin_y;
  uint16_t margin_x;
  uint16_t strip_count;
  uint16_t rows_per_strip;
  uint32_t* strip_offsets;
  uint32_t* strip_byte_counts;
  uint16_t reads_per_strip;
  uint16_t rows_per_read;
  uint16_t read_bytes;
  uint16_t start_row;     // Targa: picture row drawn first
  uint16_t first_pixel;   // Targa: where a right-to-left row starts
  int8_t row_step;        // Targa: +1 or -1 screen rows after each row
  int8_t left_to_right;   // Targa: 1, or -1 when rows run right to left
  uint32_t row_size;      // screen source: bytes the buffer at `row` holds
  uint8_t* kept_row;      // when set, read_row copies each row here before converting it
};

struct ModeEntry;

constexpr int kFilespecMax = 48;  // characters, without the terminator
constexpr int kPathBuf = 80;

// The settings that more than one part of the program reads. Flags are 16-bit
// counters: options and code increment them, any nonzero value means on.
struct ProgramState {
  int16_t opt_auto_mode;
  int16_t opt_beep;
  int16_t opt_default_dir;
  int16_t opt_ega;
  int16_t opt_hidden;
  int16_t opt_mode_lock;
  int16_t mode_lock_class;
  int16_t opt_no_bg_swap;
  int16_t opt_return;
  int16_t opt_save_pcx;
  char save_pcx_name[kPathBuf];
  int16_t opt_wait_multi;
  int16_t opt_x_margin, margin_x;
  int16_t opt_y_margin, margin_y;
  int16_t opt_no_name;
  int16_t opt_ignore_vesa;
  int16_t check_adapter;
  int16_t use_256;
  int16_t mode256_index, mode16_index;
  int16_t vga_present;
  int16_t chipset_id;
  const ModeEntry* mode_entry;
  int16_t screen_width, screen_height, bytes_per_line, virtual_rows;
  int16_t image_width, image_height;
  int16_t shown_width, shown_height, shown_virtual_rows;
  int16_t colour_count;
  int16_t file_type;
  // text_colour_word: the low byte is the text colour, the high byte the text
  // background that follows it in memory.
  uint8_t text_colour;
  uint8_t text_background;
  int16_t char_height;
  int16_t graphics_active;
  int16_t decode_to_memory;
  uint16_t video_segment;
  int16_t resumed;
  int16_t slideshow_active;
  int16_t double_size;
  int16_t display_pending;
  int16_t palette_wanted;
  int16_t scroll_row, message_row;
  int16_t files_written;
  int16_t bank_count;
  int16_t bank_param_a, bank_param_b;
  uint16_t bank_state;
  int16_t pixel_bytes;  // the display's bytes per pixel (hi-colour modes raise it)
  int16_t bank_step;
  int16_t memory_units;
  int16_t has_dac;
  int16_t trident_quirk;  // adapter detection raises it for one Trident chip
  char filespec[kPathBuf];
  char spec_name[kPathBuf];
  char spec_dir[kPathBuf];
  char program_dir[kPathBuf];
  char resume_name[50];  // the picture named in the resume file
  uint8_t* scratch_buffer;
  uint32_t row_capacity;  // bytes the row buffer holds: kScratchSize, or more (row_buffer_bytes)
};

// The row buffer: a row of 8190 pixels of 32 bits, 10920 of 24 bits or
// 32760 of 8 bits. A run given memory beyond the usual heap (the batch
// conversion of wide pictures) has a larger one, state.row_capacity bytes:
// the true-colour row readers give their byte counts as 32-bit results, as
// such a row can be longer than 32767 bytes (32767 pixels of 16-bit RGBA
// samples take 262136).
constexpr int kScratchSize = 32760;
constexpr uint16_t kVideoWindow = 0xA000;

extern ProgramState state;

// The bytes of one row of one-byte pixels the row buffer holds, as a count
// put_row takes: 32760 in the viewer, every width the program takes (32767)
// in a run with the larger buffer.
inline int32_t one_byte_row_limit() { return int32_t(state.row_capacity < 32767u ? state.row_capacity : 32767u); }

extern ImageDesc image_desc;
extern ImageDesc* desc;        // the descriptor pointer: always &image_desc
extern RowSource row_source_record;
extern RowSource* row_source;  // always &row_source_record

// 256 entries of red, green, blue, 8 bits each.
extern uint8_t pic_palette[768];
extern uint8_t saved_palette[768];
extern uint8_t dac_palette[768];
extern uint8_t remap_table[256];
extern uint8_t remap_saved[256];
extern uint8_t ega_palette[256];
// The 16 EGA palette register values the picture was first shown with
// (Alt F10 puts them back in modes without a DAC).
extern uint8_t saved_ega_palette[16];

inline uint16_t text_colour_word() { return uint16_t(state.text_background << 8 | state.text_colour); }
inline void set_text_colour_word(uint16_t w) {
  state.text_colour = w & 0xFF;
  state.text_background = w >> 8;
}

// Puts the descriptor, the state, the palettes and the tables back to their
// start values (the program does it once; tests before each case).
void reset_program_state();
