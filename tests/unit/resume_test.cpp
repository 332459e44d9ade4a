/*
 * Round-trips the resume record through write_resume_file and read_resume_file on the fixture's
 * drive. The writer stores desc and some program settings as a 102-byte PICDATA file, with 16-bit
 * fields little-endian and the filespec following a 52-byte head. The reader returns 3 for a
 * record it accepts, -1 for a missing file and -3 for a short or inconsistent one, and only an
 * accepted record sets the screen state and display bookkeeping. Each read is preceded by
 * reset_program_state and a kScratchSize scratch buffer handed to state.
 */
#include <algorithm>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "core/resume.h"
#include "fixture.h"

namespace {

std::vector<uint8_t> read_host(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// describe_picture fills desc and state with one consistent picture, and describe_kind then
// rewrites the geometry for another mode kind.
class ResumeTest : public ProgramTest {
 protected:
  // A 640 x 480 256-colour picture, 600 x 400, centred.
  // A mode of another kind, with the geometry such a mode has: bits and
  // bytes a pixel, the line in display memory, the rows that fit 1 MB.
  void describe_kind(uint8_t kind, uint8_t planes) {
    // Indexed by mode_kind, which must be 0 to 5; kind 0 with one plane instead gets 4 bits and
    // 320-byte lines.
    static constexpr uint8_t kBits[6] = {1, 8, 15, 16, 24, 32}, kBytes[6] = {1, 1, 2, 2, 3, 4};
    ImageDesc& d = *desc;
    d.mode_kind = kind;
    d.plane_count = planes;
    d.pixel_bytes = kBytes[kind];
    d.pixel_bits = kind == 0 && planes == 1 ? 4 : kBits[kind];
    d.bytes_per_line = kind == 0 ? (planes == 4 ? 80 : 320) : uint16_t(640 * kBytes[kind]);
    // The row count is what fits the display memory, capped at 1638: kind 2 has 1280-byte lines
    // and 1048576 / 1280 = 819 rows, planar kind 0 gets 65536 / 80 = 819, and kind 1 gets 1048576
    // / 640 = 1638.
    d.virtual_rows = uint16_t(std::min<uint32_t>(kind == 0 && planes == 4 ? 65536u / 80 : 1048576u / d.bytes_per_line, 1638));
  }

  // The margins centre the picture: (640 - 600) / 2 = 20 and (480 - 400) / 2 = 40.
  void describe_picture() {
    ImageDesc& d = *desc;
    d.screen_height = 480;
    d.screen_width = 640;
    d.bytes_per_line = 640;
    d.shown_width = 600;
    d.shown_height = 400;
    d.pixel_bits = 8;
    d.pixel_bytes = 1;
    d.mode_kind = 1;
    d.component_bits = 8;
    d.bank_step = 1;
    d.has_dac = 1;
    d.plane_count = 1;
    d.memory_units = 16;
    d.margin_x = 20;
    d.margin_y = 40;
    d.virtual_rows = 1638;
    d.shown_virtual_rows = 400;
    d.mode_params[0] = 0x2E;
    state.colour_count = 256;
    set_text_colour_word(0x0F07);
    state.mode256_index = 3;
    state.mode16_index = 1;
    state.chipset_id = 17;
    state.bank_count = 5;
    state.bank_param_a = 1;
    state.bank_param_b = 0;
    state.bank_state = 0x1CE;
    std::strcpy(state.filespec, "C:\\PICS\\SUNSET.GIF");
  }
};

TEST_F(ResumeTest, RecordIsWrittenByteForByte) {
  describe_picture();
  write_resume_file();
  const auto bytes = read_host(dir / "PICDATA");
  ASSERT_EQ(bytes.size(), 102u);
  // Fields follow in order, each word little-endian: 480 is E0 01, 640 is 80 02, 1638 rows are 66
  // 06, and the text colour word 0x0F07 is 07 0F.
  const uint8_t expected_head[] = {
      0xE0, 0x01, 0x80, 0x02, 0x80, 0x02, 0x58, 0x02, 0x90, 0x01,  // heights, widths, bpl
      8,    1,    1,    8,    0,    1,    1,    1,    16,   0,     // bits .. reserved
      20,   0,    40,   0,    0x66, 0x06, 0x90, 0x01, 0,    0,     // margins, rows, variant
      0x2E, 0,    0,    0,    0,    0,    0,    0,                 // mode_params
      0x00, 0x01, 0x07, 0x0F, 3,    0,    1,    0,                 // colours, text, indices
      17,   5,    1,    0,    0xCE, 0x01};                         // chip, banks, bank_state
  ASSERT_EQ(sizeof expected_head, 52u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 52),
            std::vector<uint8_t>(expected_head, expected_head + 52));
  // The filespec is read back as a NUL-ended string starting right after the head.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[52])), "C:\\PICS\\SUNSET.GIF");
}

TEST_F(ResumeTest, ReadDerivesTheProgramState) {
  describe_picture();
  write_resume_file();
  const ImageDesc written = *desc;
  reset_program_state();
  static uint8_t scratch[kScratchSize];
  state.scratch_buffer = scratch;
  state.opt_y_margin = 1;
  state.margin_y = 99;  // /Y given with /C keeps the command line's margin
  EXPECT_EQ(read_resume_file(), 3);
  // desc comes back byte for byte; the checks after it show which state fields the read derives.
  EXPECT_EQ(std::memcmp(desc, &written, sizeof written), 0);
  EXPECT_EQ(state.use_256, 1);
  EXPECT_EQ(state.colour_count, 256);
  EXPECT_EQ(state.text_colour, 7);
  EXPECT_EQ(state.text_background, 0);
  EXPECT_EQ(state.mode256_index, 3);
  EXPECT_EQ(state.chipset_id, 17);
  EXPECT_EQ(state.bank_count, 5);
  EXPECT_EQ(state.bank_state, 0x1CE);
  EXPECT_EQ(state.image_width, 600);
  EXPECT_EQ(state.image_height, 400);
  EXPECT_EQ(state.screen_width, 640);
  EXPECT_EQ(state.margin_x, 20);
  EXPECT_EQ(state.margin_y, 99);
  EXPECT_EQ(state.char_height, 16);
  EXPECT_EQ(state.resumed, 1);
  EXPECT_EQ(state.opt_mode_lock, 1);
  EXPECT_EQ(state.graphics_active, 1);
  EXPECT_EQ(state.video_segment, kVideoWindow);
  EXPECT_EQ(display.selected_bank, 99);
}

struct KindCase {
  uint8_t mode_kind;
  int16_t mode256_index;
  int16_t use_256;
  int16_t char_height;
};

TEST_F(ResumeTest, ColourClassAndCharacterHeightFollowTheRecord) {
  // 8 here tells a height taken from the BIOS byte apart from 16. For example, kind 1 with index 0
  // expects use_256 1 and height 8, while the same kind with index 2 expects 16.
  mach::far_write8(0x40, 0x85, 8);  // the BIOS's character height
  const KindCase cases[] = {{0, 0, 0, 16}, {1, 0, 1, 8}, {1, 2, 1, 16}, {2, 0, 2, 8}, {4, 5, 4, 16}};
  for (const KindCase& c : cases) {
    reset_program_state();
    static uint8_t scratch[kScratchSize];
    state.scratch_buffer = scratch;
    describe_picture();
    describe_kind(c.mode_kind, c.mode_kind == 0 ? 4 : 1);
    state.mode256_index = c.mode256_index;
    write_resume_file();
    reset_program_state();
    state.scratch_buffer = scratch;
    ASSERT_EQ(read_resume_file(), 3);
    EXPECT_EQ(state.use_256, c.use_256) << int(c.mode_kind);
    EXPECT_EQ(state.char_height, c.char_height) << int(c.mode_kind) << " " << c.mode256_index;
  }
}

// A record whose fields do not fit the mode they name, or the buffers that
// read the screen back, is refused as a short one is; the screen state of
// the program is then not derived from it.
struct DamageCase {
  const char* what;
  int offset;
  int bytes;  // 1 or 2
  uint16_t value;
  bool fits;
};

TEST_F(ResumeTest, RecordsThatDoNotFitAreFileErrors) {
  // Each case writes a good record, then patches the field's offset little-endian (shown_width
  // 4113 at offset 6 becomes 11 10) and writes it back. The pairs 640/641, 256/257, 49/50 and
  // 28/29 pin each limit from both sides.
  const DamageCase cases[] = {
      {"as written", 0, 0, 0, true},
      {"shown_width 4113", 6, 2, 4113, false},
      {"shown_width 4200", 6, 2, 4200, false},
      {"shown_width 32767", 6, 2, 32767, false},
      {"shown_width 640 (the screen)", 6, 2, 640, true},
      {"shown_width wider than the screen", 6, 2, 641, false},
      {"shown_height taller than the screen", 8, 2, 481, false},
      {"screen_width 0", 2, 2, 0, false},
      {"screen_height 0", 0, 2, 0, false},
      {"bytes_per_line below the width", 4, 2, 639, false},
      {"pixel_bytes 0", 11, 1, 0, false},
      {"pixel_bytes 2 in a 256-colour mode", 11, 1, 2, false},
      {"mode_kind 6", 12, 1, 6, false},
      {"plane_count 0", 17, 1, 0, false},
      {"plane_count 4", 17, 1, 4, true},
      {"bank_step 0", 15, 1, 0, false},
      {"bank_step 65", 15, 1, 65, false},
      {"memory_units 0", 18, 1, 0, false},
      {"virtual_rows 0", 24, 2, 0, false},
      {"shown_virtual_rows beyond virtual_rows", 26, 2, 1639, false},
      {"colour_count 256", 38, 2, 256, true},
      {"colour_count 257", 38, 2, 257, false},
      {"mode256_index 49", 42, 2, 49, true},
      {"mode256_index 50", 42, 2, 50, false},
      {"mode16_index 10", 44, 2, 10, false},
      {"chipset_id 28", 46, 1, 28, true},
      {"chipset_id 29", 46, 1, 29, false},
  };
  static uint8_t scratch[kScratchSize];
  for (const DamageCase& c : cases) {
    reset_program_state();
    state.scratch_buffer = scratch;
    describe_picture();
    write_resume_file();
    std::vector<uint8_t> bytes = read_host(dir / "PICDATA");
    ASSERT_EQ(bytes.size(), 102u);
    if (c.bytes > 0) bytes[c.offset] = uint8_t(c.value);
    if (c.bytes == 2) bytes[c.offset + 1] = uint8_t(c.value >> 8);
    std::ofstream(dir / "PICDATA", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 102);
    reset_program_state();
    state.scratch_buffer = scratch;
    EXPECT_EQ(read_resume_file(), c.fits ? 3 : -3) << c.what;
    if (!c.fits) {
      // A reset leaves screen_width at 0, so 0 here means the refused record set no screen state.
      EXPECT_EQ(state.screen_width, 0) << c.what;
    }
  }
}

// The display bookkeeping follows the resumed mode as a mode set leaves it:
// boxes save and restore 256-colour and packed screens as bytes.
TEST_F(ResumeTest, ResumedModeSetsTheMemoryLayout) {
  struct {
    uint8_t mode_kind, plane_count;
    int16_t linear, packed;
  } cases[] = {{1, 1, 1, 0}, {0, 4, 0, 0}, {0, 1, 1, 1}, {3, 1, 1, 0}};
  static uint8_t scratch[kScratchSize];
  for (const auto& c : cases) {
    // The display state is reset before both the write and the read, so the flags checked come
    // from the resumed mode alone. In these cases, 4-plane kind 0 is the one not linear, and only
    // 1-plane kind 0 is packed.
    reset_program_state();
    reset_display_state();
    state.scratch_buffer = scratch;
    describe_picture();
    describe_kind(c.mode_kind, c.plane_count);
    write_resume_file();
    reset_program_state();
    reset_display_state();
    state.scratch_buffer = scratch;
    ASSERT_EQ(read_resume_file(), 3) << int(c.mode_kind);
    EXPECT_EQ(display.linear_memory, c.linear) << int(c.mode_kind) << "/" << int(c.plane_count);
    EXPECT_EQ(display.packed_16, c.packed) << int(c.mode_kind) << "/" << int(c.plane_count);
  }
}

TEST_F(ResumeTest, MissingAndShortFiles) {
  EXPECT_EQ(read_resume_file(), -1);
  // 101 bytes, one short of a record, is a file error, not a missing file.
  touch("PICDATA", std::string(101, 'x'));
  EXPECT_EQ(read_resume_file(), -3);
}

TEST_F(ResumeTest, ShortWriteLeavesNoFile) {
  describe_picture();
  // A disk that fills after ten bytes (a file size limit stands in for it: a
  // link to /dev/full leads out of the drive, and DOS does not follow it).
  struct rlimit kept;
  // Once RLIMIT_FSIZE is lowered, writes past 10 bytes fail. SIGXFSZ is ignored so that the write
  // fails instead of the signal stopping the process. Both settings are restored before the check,
  // and symlink_status counts even a dangling link as a left-over file.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  struct rlimit small = kept;
  small.rlim_cur = 10;
  auto kept_signal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  write_resume_file();
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, kept_signal);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "PICDATA")));
}

TEST_F(ResumeTest, UncreatableFileWritesNothing) {
  describe_picture();
  std::filesystem::create_directories(dir / "PICDATA");  // a directory in the way
  // Creating PICDATA fails, and the directory has to be left in place.
  write_resume_file();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "PICDATA"));
}

}  // namespace
