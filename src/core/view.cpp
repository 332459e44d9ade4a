// Turning a file name into a picture on the screen: the decoder of its
// type, the mode that fits it, the palette, the placement and the rows.
#include "core/view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "state/results.h"
#include "state/state.h"
#include "decode/decoder.h"
#include "decode/decoder_table.h"
#include "decode/palette_map.h"
#include "display/display.h"
#include "display/messages.h"
#include "display/mode_choice.h"
#include "display/palette.h"
#include "display/row_output.h"
#include "platform/platform.h"

namespace {

// What view_file remembers across its steps.
struct ViewCall {
  int16_t stage;
  int16_t kept_index256, kept_index16;
  int16_t kept_margin_x, kept_margin_y;
  // A picture drawn over the screen (/L, overlay): the colours the screen
  // already shows, before the header phase sets the new file's count.
  int16_t screen_colours;
};

bool sixteen_colour_mode() { return !state.use_256 || display.temp_16_colour; }

void prepare(ViewCall& call) {
  release_resources(kReleaseDecode | kReleaseLzw | kReleaseAux);
  desc = &image_desc;
  row_source = &row_source_record;
  call.kept_margin_x = state.margin_x;
  call.kept_margin_y = state.margin_y;
  if (!state.opt_x_margin) state.margin_x = 0;
  if (!state.opt_y_margin) state.margin_y = 0;
  palette_pending = 0;
  has_palette = 0;
  picture.planar_picture = 0;
  picture.mac_header = 0;
  picture.palette_kind = kPaletteOwn;
  data_end = DataEnd{};
  state.palette_wanted = 1;
  if (!state.resumed) state.display_pending = 1;
  restore_256_flag();
  set_plane_access(0);
  call.kept_index256 = state.mode256_index;
  call.kept_index16 = state.mode16_index;
  view_flags.dac_palette_marked = (state.use_256 || state.mode16_index != 0) ? 1 : 0;
}

// True-colour Targa and uncompressed TIFF rows need no palette.
void drop_palette_for_true_colour() {
  if (row_source->pixel_bytes <= 1) return;
  if (state.file_type == kTga) state.palette_wanted = 0;
  if (state.file_type == kTif && row_source->source != 11) state.palette_wanted = 0;
}

bool single_plane_16(const ModeEntry* e) { return e && e->colours == 16 && e->plane_count == 1; }

bool uses_lzw() {
  return state.file_type == kGif || (state.file_type == kTif && row_source->source == 11);
}

// The decode buffer: the free memory less 5000 bytes, at most 32767.
int16_t allocate_decode_buffer() {
  const uint32_t free_bytes = heap_free();
  if (free_bytes <= 5000) return kNoMemory;
  uint32_t size = free_bytes - 5000;
  if (size > kDecodeBufferMax) size = kDecodeBufferMax;
  work_buffers.decode = static_cast<uint8_t*>(allocate(size));
  if (!work_buffers.decode) return kNoMemory;
  reader.read_buffer = work_buffers.decode;
  reader.read_buffer_size = uint16_t(size);
  reader.read_pos = work_buffers.decode;
  reader.read_count = 0;
  return 0;
}

int16_t choose_and_prepare_palette(int16_t mode_no, int16_t stage, int16_t screen_colours) {
  if (uses_lzw()) {
    work_buffers.lzw = static_cast<uint8_t*>(allocate(kLzwBufferSize));
    if (!work_buffers.lzw) return kNoMemory;
  }
  // No mode of the tables fits (an edited configuration): "This mode not
  // supported." rather than a blank screen.
  if (choose_mode(mode_no, stage) < 0 && stage < kStageUp) return kNotSupported;
  // Planar pictures are drawn into bit planes: a 16-colour mode of one plane
  // (the one applied last, or the one just chosen) cannot show them.
  if (picture.planar_picture && (display.packed_16 || single_plane_16(state.mode_entry)))
    return kNotSupported;
  int16_t result = 0;
  if (!state.resumed && !view_flags.expand_in_progress) {
    if (apply_mode_entry(state.mode_entry) < 0) return kNotSupported;
    result = map_palette(pic_palette, state.colour_count, has_palette);
    std::memcpy(dac_palette, pic_palette, sizeof dac_palette);
  } else {
    has_palette = 2;
    // The file's colours join those the screen shows: new ones go after the
    // screen's, never over entries its pixels still use.
    const int16_t file_colours = state.colour_count;
    state.colour_count = screen_colours;
    result = map_palette(pic_palette, file_colours, 2);
    state.colour_count = result;
    // Colours added for the file reach the display now: the decoders load
    // the palette only for a picture of its own (a GIF's first image).
    const int16_t kept = std::clamp<int16_t>(screen_colours, 0, 256);
    if (result > kept && !state.decode_to_memory) {
      // They are part of the picture Alt F10 restores: no begin_display
      // runs for a picture drawn over the screen to note them there.
      std::memcpy(saved_palette + 3 * kept, dac_palette + 3 * kept, size_t(3 * (std::min<int16_t>(result, 256) - kept)));
      ++palette_pending;
      load_palette();
    }
  }
  return result;
}

// The decoders that read through the row source choose a hi-colour mode
// for a true-colour picture in their pixel phase.
bool hicolour_candidate() {
  const int type = state.file_type;
  return (type == kPcx || type == kTga || type == kTif || type == kBmp || type == kIff) && row_source->pixel_bytes > 1;
}

int16_t preload_block() {
  state.decode_to_memory = 1;
  // The block is laid out as the screen that will show it: a true-colour
  // picture takes its hi-colour mode's geometry and bytes per pixel now
  // (the mode is set in stage 2; the decoder's own choice finds the same).
  if (hicolour_candidate()) choose_hicolour_mode();
  const uint32_t bytes = memory_row_bytes() * uint16_t(state.shown_height) + 16;
  const uint16_t seg = bytes / 16 > dos_largest_free() ? 0 : dos_alloc(uint16_t(bytes / 16));
  if (!seg) {
    state.decode_to_memory = 0;
    return kNoMemory;
  }
  // A mode set clears the screen; the block stands in for it, so a picture
  // that leaves parts of its area undrawn shows black there, not old data.
  for (uint32_t done = 0; done < bytes; done += 0x10000)
    far_set(uint16_t(seg + (done >> 4)), 0, 0, std::min<uint32_t>(0x10000, bytes - done));
  state.video_segment = seg;
  return 0;
}

int16_t show_preloaded() {
  state.decode_to_memory = 0;
  const int16_t r = set_video_mode(desc->mode_params[0], desc->mode_params[1],
                                   desc->mode_params[2], desc->mode_params[3]);
  if (r < 0) return r;
  // A hi-colour picture: its memory starts from black, as when drawn directly.
  const int16_t pixel_bytes = std::max<int16_t>(state.pixel_bytes, 1);
  if (pixel_bytes > 1) clear_hicolour_memory();
  if (state.palette_wanted) load_palette();
  if (!state.slideshow_active && !state.opt_no_name) show_file_name(state.filespec);
  // The block holds the picture from its own top left corner, a byte per
  // pixel (hi-colour: pixel_bytes bytes, the columns below count bytes); the
  // descriptor keeps where stage 1 placed it on the screen.
  const int16_t y1 = desc->margin_y, y2 = int16_t(y1 + state.shown_height - 1);
  if (pixel_bytes > 1) {
    const int16_t x1 = int16_t(desc->margin_x * pixel_bytes);
    return restore_rect_bytes(state.video_segment, 0, x1, y1, int16_t(x1 + memory_row_bytes() - 1), y2, 0);
  }
  const int16_t x1 = desc->margin_x;
  const int16_t x2 = int16_t(x1 + state.shown_width - 1);
  if (display.ai_open) return restore_rect_8514(state.video_segment, 0, x1, y1, x2, y2);
  if (desc->plane_count == 4 && !display.packed_16) {
    // Planar modes take the rows through put_row, which spreads bytes into planes.
    show_memory_rows(state.video_segment, 0, x1, y1, state.shown_width, state.shown_height);
    return 0;
  }
  return restore_rect_bytes(state.video_segment, 0, x1, y1, x2, y2, display.packed_16);
}

// Twice size is refused for pictures wider (or, in 16 colours, taller) than
// half the screen and while decoding into memory.
void apply_twice_size() {
  const bool sixteen = sixteen_colour_mode();
  if (state.image_width > state.screen_width / 2 ||
      (sixteen && state.image_height > state.screen_height / 2) || state.decode_to_memory) {
    state.double_size = 0;
  }
  if (state.double_size && state.display_pending) {
    state.image_width = int16_t(state.image_width * 2);
    state.shown_width = int16_t(state.shown_width * 2);
    if (sixteen) state.image_height = int16_t(state.image_height * 2);
  }
}

void place_picture() {
  if (!state.opt_x_margin)
    state.margin_x = state.image_width < state.screen_width
                         ? int16_t((state.screen_width - state.image_width) / 2)
                         : 0;
  if (!state.opt_y_margin)
    state.margin_y = state.image_height < state.screen_height
                         ? int16_t((state.screen_height - state.image_height) / 2)
                         : 0;
  if (state.double_size) {
    state.margin_x = int16_t(state.margin_x / 2);
    if (sixteen_colour_mode()) state.margin_y = int16_t(state.margin_y / 2);
  }
  if (sixteen_colour_mode()) state.margin_x = int16_t(state.margin_x & ~7);
  desc->margin_x = state.margin_x;
  desc->margin_y = state.margin_y;
}

void clean_up(const ViewCall& call, int16_t result) {
  uint8_t mask = kReleaseDecode | kReleaseLzw | kReleaseFile;
  if (call.stage == kStageShowPreloaded || result != 0) mask |= kReleaseAux | kReleasePreload;
  release_resources(mask);
  if (call.stage != kStagePreload) {
    state.mode256_index = call.kept_index256;
    state.mode16_index = call.kept_index16;
  }
  if (state.opt_x_margin) state.margin_x = call.kept_margin_x;
  if (state.opt_y_margin) state.margin_y = call.kept_margin_y;
  state.display_pending = 0;
  set_cursor(3, 0);
  set_plane_access(0);
}

// Steps 5 to 11: the header, the mode, the stage's own work and the rows.
// `mode_failed` reports a failed mode set, which skips the clean-up.
int16_t decode_file(ViewCall& call, int16_t mode_no, bool& mode_failed) {
  const DecodeFn decode = kDecoders[state.file_type];
  call.screen_colours = state.colour_count;
  int16_t result = decode(0, 0, 0);
  if (result < 0) return result;
  // The host's --info lists the file's facts as its header gives them.
  const int16_t pixel_bits = int16_t(row_source->pixel_bits ? row_source->pixel_bits : 8 * row_source->pixel_bytes);
  note_picture_facts(kExtensions[state.file_type], state.image_width, state.image_height, state.colour_count,
                     state.colour_count ? 0 : pixel_bits, picture.info_text);
  drop_palette_for_true_colour();
  result = choose_and_prepare_palette(mode_no, call.stage, call.screen_colours);
  if (call.stage == kStageHeader || result < 0) return result;
  if (allocate_decode_buffer() < 0) return kNoMemory;
  state.video_segment = kVideoWindow;
  if (call.stage == kStagePreload) {
    result = preload_block();
    if (result < 0) return result;
  } else if (call.stage == kStageUp || call.stage == kStageDown) {
    if (!step_mode(call.stage == kStageUp)) return 0;
  }
  apply_twice_size();
  if (!view_flags.expand_in_progress) {
    if (!state.decode_to_memory && !state.resumed) {
      const int16_t r = set_video_mode(desc->mode_params[0], desc->mode_params[1],
                                       desc->mode_params[2], desc->mode_params[3]);
      if (r < 0) {
        mode_failed = true;
        return r;
      }
    } else {
      if (state.virtual_rows > state.screen_height) state.virtual_rows = state.screen_height;
    }
  }
  place_picture();
  ++view_flags.decoding;
  if (state.decode_to_memory) {
    // Into memory the rows are picture-relative: the block is the picture's
    // own size. The on-screen origin stays in the descriptor for stage 2.
    state.margin_x = state.margin_y = 0;
    result = decode(1, state.video_segment, 1);
    state.margin_x = desc->margin_x;
    state.margin_y = desc->margin_y;
  } else {
    result = decode(1, state.video_segment, 0);
    // The colours behind the pixel values, for a copy of the picture.
    if (result >= 0)
      note_picture_colours(state.margin_x, state.margin_y, dac_palette,
                           hicolour_candidate() && state.pixel_bytes <= 1 ? 1
                           : palette_map.colours_approximated            ? 2
                                                                          : 0,
                           picture.palette_kind);
    // The person at the terminal hears of a picture cut to the screen or
    // cut short by its file (the batch conversion reports both). True-colour
    // rows are drawn as far as the row buffer holds them.
    int16_t shown_width = std::min(state.image_width, state.screen_width);
    if (hicolour_candidate())
      shown_width = int16_t(std::min<uint32_t>(uint32_t(shown_width),
                                               state.row_capacity / uint32_t(std::max<int>(row_source->pixel_bytes, 1))));
    if (result >= 0)
      note_picture_shown(state.image_width, state.image_height, shown_width,
                         std::min(state.image_height, state.screen_height), data_end.ended ? data_end.rows : -1);
  }
  --view_flags.decoding;
  set_plane_access(0);
  return result;
}

}  // namespace

namespace {

// The viewer's Targa expansion: the picture on the screen stays as it is
// (no mode, palette or placement is chosen for it); the decoder's pixel
// phase writes the expanded copy. What the header phase sets for showing a
// picture is put back afterwards.
int16_t expand_file(const char* name) {
  const int16_t width = state.image_width, height = state.image_height;
  const int16_t colours = state.colour_count;
  const int16_t kept_has_palette = has_palette, kept_pending = palette_pending;
  static uint8_t kept_palette[sizeof pic_palette];
  std::memcpy(kept_palette, pic_palette, sizeof pic_palette);
  if (name != state.filespec) std::snprintf(state.filespec, kPathBuf, "%s", name);
  release_resources(kReleaseDecode | kReleaseLzw | kReleaseAux | kReleaseFile);
  desc = &image_desc;
  row_source = &row_source_record;
  work_buffers.picture_file = open_file(state.filespec, 0);
  int16_t result = kCantOpen;
  if (work_buffers.picture_file) {
    const DecodeFn decode = kDecoders[state.file_type];
    result = decode(0, 0, 0);
    if (result >= 0) result = allocate_decode_buffer() < 0 ? int16_t(kNoMemory) : decode(1, kVideoWindow, 0);
  }
  release_resources(kReleaseDecode | kReleaseLzw | kReleaseFile);
  state.image_width = width;
  state.image_height = height;
  state.colour_count = colours;
  has_palette = kept_has_palette;
  palette_pending = kept_pending;
  std::memcpy(pic_palette, kept_palette, sizeof pic_palette);
  return result;
}

}  // namespace

int16_t view_file(const char* name, int16_t stage, int16_t mode_no) {
  if (view_flags.expand_in_progress && stage == kStageShow) return expand_file(name);
  ViewCall call{};
  call.stage = stage;
  view_flags.writer_ran = 0;
  display.current_bank = 0;
  display.selected_bank = 0;
  state.decode_to_memory = 0;
  hide_pointer();
  int16_t result = 0;
  if (stage == kStageShowPreloaded) {
    call.kept_index256 = state.mode256_index;
    call.kept_index16 = state.mode16_index;
    call.kept_margin_x = state.margin_x;
    call.kept_margin_y = state.margin_y;
    result = show_preloaded();
  } else {
    prepare(call);
    if (name != state.filespec) std::snprintf(state.filespec, kPathBuf, "%s", name);
    set_file_type(state.filespec);
    release_resources(kReleaseFile);
    work_buffers.picture_file = open_file(state.filespec, 0);
    if (!work_buffers.picture_file) return kCantOpen;
    bool mode_failed = false;
    result = decode_file(call, mode_no, mode_failed);
    if (mode_failed) {
      // The mode could not be set: return at once, closing the file only.
      release_resources(kReleaseFile);
      return result;
    }
  }
  clean_up(call, result);
  return result;
}
