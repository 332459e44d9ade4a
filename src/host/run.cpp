#include "host/run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "core/entry.h"
#include "display/config.h"
#include "host/args.h"
#include "host/batch.h"
#include "host/info.h"
#include "host/front.h"
#include "host/keyscript.h"
#include "host/options.h"
#include "host/paths.h"
#include "host/picture_take.h"
#include "host/player.h"
#include "host/png_out.h"
#include "machine/clock.h"
#include "machine/dos.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/mouse.h"
#include "machine/adapters.h"
#include "machine/vesa.h"
#include "machine/video.h"

namespace host {
namespace fs = std::filesystem;

OwnFrontOpen* g_own_front_open = nullptr;

void CharOut::put(uint8_t ch, std::string& out) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (ch != '\n') out += '\r';
  }
  if (ch == '\r') {
    pending_cr_ = true;
    return;
  }
  if (ch < 0x80) {
    out += static_cast<char>(ch);
    return;
  }
  uint16_t u = mach::kCp437ToUnicode[ch];
  if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (u & 0x3F));
}

void CharOut::flush(std::string& out) {
  if (pending_cr_) out += '\r';
  pending_cr_ = false;
}

namespace {

void note(const std::string& msg) { std::fprintf(stderr, "dornex: %s\n", msg.c_str()); }

bool g_capture_failed = false;  // a --shot, --text, {Shot} or {Text} file was not written

void write_shot(const std::string& file) {
  static mach::Frame frame;  // kept: a script's shots reuse its pages
  mach::video_scanout(frame);
  std::string error;
  if (!write_png(file, frame, error)) {
    note("cannot write " + file + ": " + error);
    g_capture_failed = true;
  }
}

void write_text(const std::string& file) {
  if (!write_host_file(file, mach::video_text_dump())) {
    note("cannot write " + file + ": " + std::strerror(errno));
    g_capture_failed = true;
  }
}

// The emulated PC as the script player sees it.
class MachinePort : public PlayerPort {
 public:
  uint32_t draw_count() override { return mach::machine_work_count(); }
  int keys_waiting() override { return mach::kbd_count(); }
  bool push_key(uint16_t key) override { return mach::kbd_push(key); }
  void mouse_move(int x, int y) override { mach::mouse_host_move(x, y); }
  void mouse_buttons(uint16_t buttons) override { mach::mouse_host_buttons(buttons); }
  void ctrl_break() override { mach::machine_ctrl_break(); }
  uint64_t now_ms() override { return mach::clock_now_ms(); }
  bool clock_virtual() override { return mach::clock_is_virtual(); }
  void advance_ms(uint64_t ms) override { mach::clock_advance_ms(ms); }
  void capture_shot(const std::string& file) override { write_shot(file); }
  void capture_text(const std::string& file) override { write_text(file); }
};

// The one run of this process; the machine's hooks are plain functions.
struct HostRun {
  HostOptions opts;
  std::unique_ptr<FrontEnd> front;
  MachinePort port;
  std::unique_ptr<ScriptPlayer> player;
  std::string state_file;  // "" when the screen is not kept
  CharOut char_out;
  std::string out_buffer;
  bool captures_written = false;
  int forced_exit = -1;
  bool in_check = false;
  bool finishing = false;
  bool script_given = false;
  std::string message;        // the program's last result message, while it stands
  std::string last_message;   // the last one, kept for --batch-report
  std::string picture;        // the last picture note (ProgramNote::picture)
  std::string facts;          // the last file facts note (ProgramNote::picture_facts)
  std::string colours;        // the last colours note (ProgramNote::colours)
  std::string png_failure;    // why --picture-png was not written
  std::string png_note;       // what the PNG written lacks of the file's own colours
  KeptPicture kept;           // a picture's decoded rows, for --picture-png
  bool usage_shown = false;   // the program ended on its usage screen
  std::string larger;         // "W H": the picture no mode holds (--stop-when-larger)
};

HostRun* g_run = nullptr;

// Ctrl+C in the terminal is the program's Ctrl+Break, at its next input
// check; a second one ends the process at once.
volatile sig_atomic_t g_interrupted = 0;
void on_sigint(int) { g_interrupted = 1; }

void catch_interrupt() {
  struct sigaction sa {};
  sa.sa_handler = on_sigint;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

void flush_output(bool end) {
  if (end) g_run->char_out.flush(g_run->out_buffer);
  if (!g_run->out_buffer.empty()) std::fwrite(g_run->out_buffer.data(), 1, g_run->out_buffer.size(), stdout);
  g_run->out_buffer.clear();
  std::fflush(stdout);
}

void write_end_captures() {
  if (g_run->captures_written) return;
  g_run->captures_written = true;
  if (!g_run->opts.shot_file.empty()) write_shot(g_run->opts.shot_file);
  if (!g_run->opts.text_file.empty()) write_text(g_run->opts.text_file);
}

void save_screen() {
  const std::string& file = g_run->state_file;
  if (file.empty()) return;
  std::error_code ec;
  fs::path parent = fs::path(file).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::string why;
  if (!mach::machine_save_screen(file, &why)) note("cannot keep the screen in " + file + ": " + why);
}

// The text screen as the person at the terminal would have read it: trailing
// blanks and blank rows at the bottom left out.
void print_text_screen() {
  std::string dump = mach::video_text_dump(), out, pending;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    pending += line + "\n";
    if (!line.empty()) {
      out += pending;
      pending.clear();
    }
    start = end + 1;
  }
  std::fputs(out.c_str(), stdout);
}

// The DOS paths in a message of the program (such as D:\DAMAGED.GIF) as the
// host paths they stand for.
std::string with_host_paths(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool drive = i + 1 < text.size() && std::isalpha(uint8_t(text[i])) && text[i + 1] == ':' &&
                       (i == 0 || text[i - 1] == ' ');
    if (!drive) {
      out += text[i++];
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    const std::string dos = text.substr(i, end - i);
    const std::string host = mach::dos_host_path(dos);
    out += host.empty() ? dos : host;
    i = end;
  }
  return out;
}

// One decoded row of a picture, kept for --picture-png.
void on_picture_row(int width, int height, int x, int y, const uint8_t* rgb, int count) {
  keep_picture_row(g_run->kept, width, height, x, y, rgb, count);
}

void on_picture_area(mach::PictureArea op, int width, int height, int x, int y, int w, int h) {
  keep_picture_area(g_run->kept, op, width, height, x, y, w, h, g_run->colours);
}

void write_picture_png_now() {
  const std::string& file = g_run->opts.picture_png;
  PictureImage image;
  std::string why;
  if (kept_picture(g_run->kept, g_run->picture, image)) {
    g_run->kept = KeptPicture{};  // the picture's rows are written; their memory is not kept twice
    if (!write_picture_png(file, image, why)) g_run->png_failure = "cannot write the PNG: " + why;
    else return;
  } else if (!screen_picture(g_run->picture, g_run->colours, image, why, g_run->png_note)) {
    g_run->png_failure = "no PNG written: " + why;
  } else if (!write_picture_png(file, image, why)) {
    g_run->png_failure = "cannot write the PNG: " + why;
  } else {
    if (!g_run->png_note.empty()) note("the PNG: " + g_run->png_note);
    return;
  }
  note(g_run->png_failure);
  g_capture_failed = true;
}

// --batch-report: one line each for what the batch conversion that started
// this run reports: the picture's size and what of it was shown and read,
// the error of a write that failed, the program's last message.
void write_batch_report() {
  const std::string& file = g_run->opts.batch_report;
  if (file.empty()) return;
  std::string text;
  if (!g_run->picture.empty()) text += "picture " + g_run->picture + "\n";
  if (!g_run->facts.empty()) text += "facts " + g_run->facts + "\n";
  if (!g_run->larger.empty()) text += "larger " + g_run->larger + "\n";
  if (const int e = mach::dos_write_failure()) text += "write-failure " + std::to_string(e) + "\n";
  if (!g_run->png_failure.empty()) text += "png-failure " + g_run->png_failure + "\n";
  if (!g_run->png_note.empty()) text += "png-note " + g_run->png_note + "\n";
  if (!g_run->last_message.empty()) text += "message " + with_host_paths(g_run->last_message) + "\n";
  if (!write_host_file(file, text)) note("cannot write " + file + ": " + std::strerror(errno));
}

[[noreturn]] void finish(int code) {
  if (g_run->finishing) std::exit(code & 0xFF);  // a second end from inside the first
  g_run->finishing = true;
  if (g_run->forced_exit >= 0) code = g_run->forced_exit;
  write_batch_report();
  write_end_captures();
  save_screen();
  if (g_run->front) g_run->front->close();
  flush_output(true);
  if (g_run->usage_shown && code == 0) print_text_screen();
  code &= 0xFF;  // a DOS exit code is one byte
  if (code != 0 && !g_run->message.empty()) note(g_run->message);
  if (code == 0 && g_capture_failed) code = 2;
  std::fflush(stdout);
  std::exit(code);
}

[[noreturn]] void on_terminate(int code) { finish(code); }

void on_char_out(uint8_t ch) {
  g_run->char_out.put(ch, g_run->out_buffer);
  if (g_run->front && g_run->front->holds_output()) return;
  if (ch == '\n' || g_run->out_buffer.size() >= 4096) flush_output(false);
}

// The script is over and the program waits: the run ends as Ctrl+Break would,
// with the captures taken first (the break handler may change the screen).
[[noreturn]] void end_script_ran_out() {
  note(g_run->script_given ? "the key script ran out while DORNEL waited for input; ended as Ctrl+Break would"
                           : "DORNEL waits for input and there is no key script (--keys); ended as Ctrl+Break would");
  write_end_captures();
  g_run->forced_exit = 3;
  mach::machine_ctrl_break();
  finish(3);  // the program's handler chose to go on: end here all the same
}

void on_input_check(mach::InputCheck kind) {
  if (g_run->in_check || g_run->finishing) return;
  g_run->in_check = true;
  if (g_interrupted) {
    g_interrupted = 0;
    mach::machine_ctrl_break();
  }
  // A program that reads keys again has gone on past its last message.
  if (kind == mach::InputCheck::key_read) g_run->message.clear();
  g_run->front->pump(kind);
  CheckResult r = g_run->player->check(kind);
  if (r == CheckResult::delivered) g_run->message.clear();
  if (r == CheckResult::ran_out && g_run->front->ends_when_script_runs_out()) {
    g_run->in_check = false;
    end_script_ran_out();
  }
  if (r == CheckResult::ran_out) g_run->front->script_ran_out();
  // The front end may take pointer events while it waits; the mouse handler
  // then runs here, inside the check, so that its drawing is not the program's.
  g_run->front->after_check(kind, g_run->player->last_check_waiting(), r == CheckResult::delivered);
  mach::mouse_dispatch_events();
  g_run->player->end_check();
  g_run->in_check = false;
}

// The picture's host file, found as the program's DOS open found it; its
// DOS name when that fails.
std::string picture_name(const char* dos_spec) {
  std::string host_path = mach::dos_host_path(dos_spec);
  std::string name = host_path.empty() ? dos_spec : host_path;
  size_t cut = name.find_last_of(host_path.empty() ? ":\\" : "/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// --stop-when-larger: a picture that no 256-colour mode of the board holds
// is not shown; the batch conversion that started the run reads its size
// in the report and runs it again on a board of its size.
void stop_when_larger(const char* facts) {
  char type[16] = "";
  long width = 0, height = 0;
  if (std::sscanf(facts, "%15s %ld %ld", type, &width, &height) != 3 || width <= 0 || height <= 0) return;
  if (mach::vesa_lists_256_colours(width, height)) return;
  g_run->larger = std::to_string(width) + " " + std::to_string(height);
  finish(1);
}

void on_program_note(mach::ProgramNote kind, const char* text) {
  if (kind == mach::ProgramNote::usage) {
    g_run->usage_shown = true;
  } else if (kind == mach::ProgramNote::picture_file) {
    g_run->kept = KeptPicture{};
    if (text && g_run->front) g_run->front->picture_shown(picture_name(text));
  } else if (kind == mach::ProgramNote::colours) {
    if (text) g_run->colours = text;
  } else if (kind == mach::ProgramNote::picture) {
    if (text) g_run->picture = text;
    if (text && !g_run->opts.picture_png.empty()) write_picture_png_now();
  } else if (kind == mach::ProgramNote::picture_facts) {
    if (text) g_run->facts = text;
    if (text && g_run->opts.stop_when_larger) stop_when_larger(text);
  } else if (text) {
    g_run->message = g_run->last_message = text;
  }
}

// The events of every --keys and --keys-file, in order. False after a message.
bool load_script(const HostOptions& o, std::vector<ScriptEvent>& events) {
  for (const KeySource& src : o.keys) {
    std::string text = src.text;
    std::string where = src.from_file ? "--keys-file=" + src.text : "--keys";
    std::string why;
    if (src.from_file && !read_host_file(src.text, text, &why)) {
      note(where + ": cannot read the file: " + why);
      return false;
    }
    ScriptParse p = parse_key_script(text);
    if (!p.ok()) {
      note(where + ": position " + std::to_string(p.error_pos + 1) + ": " + p.error);
      return false;
    }
    events.insert(events.end(), p.events.begin(), p.events.end());
  }
  return true;
}

bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && x[0]) || (w && w[0]);
}

const char* front_name(FrontKind kind) {
  switch (kind) {
    case FrontKind::sdl: return "a window";
    case FrontKind::tty: return "the terminal";
    default: return "headless";
  }
}

// One front end, or null with `error` saying why it cannot run here.
std::unique_ptr<FrontEnd> try_front(FrontKind kind, const HostOptions& o, std::string& error) {
  switch (kind) {
    case FrontKind::sdl:
      return make_sdl_front({o.scale, o.four_three}, error);
    case FrontKind::tty:
      return make_tty_front(error);
    default:
      return make_headless_front();
  }
}

// The front end: the one chosen, or sdl with a display, else tty on a
// terminal, else headless. One that cannot run here is said so in one line,
// and the next in that order takes its place: a run never waits for input
// nobody can see or give.
std::unique_ptr<FrontEnd> open_front(const HostOptions& o, FrontKind& kind) {
  kind = o.host;
  if (kind == FrontKind::automatic) kind = has_display() ? FrontKind::sdl : isatty(1) ? FrontKind::tty : FrontKind::headless;
  else if (kind == FrontKind::sdl && !has_display()) {
    kind = isatty(1) ? FrontKind::tty : FrontKind::headless;
    note(std::string("--host=sdl: no display (DISPLAY and WAYLAND_DISPLAY are not set); running ") + front_name(kind));
  }
  std::string error;
  for (;;) {
    if (auto front = try_front(kind, o, error)) return front;
    if (kind == FrontKind::tty && o.host == FrontKind::tty) {
      note("--host=tty: " + error);  // asked for by name: no other will do
      return nullptr;
    }
    FrontKind next = kind == FrontKind::sdl && isatty(1) ? FrontKind::tty : FrontKind::headless;
    note(std::string("no ") + (kind == FrontKind::sdl ? "window" : "terminal") + " (" + error + "); running " +
         front_name(next));
    kind = next;
  }
}

std::string absolute_dir(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::canonical(dir, ec);
  return ec ? dir : p.string();
}

// --mount entries, then C: (the current directory) and Z: (the data
// directory) unless they were given. False after a message.
bool mount_drives(const HostOptions& o) {
  for (const MountOption& m : o.mounts) {
    if (!mach::dos_mount(m.letter, absolute_dir(m.dir))) {
      note("--mount=" + std::string(1, m.letter) + ":" + m.dir + ": no such directory");
      return false;
    }
  }
  std::error_code ec;
  if (mach::dos_mount_dir('C').empty() && !mach::dos_mount('C', fs::current_path(ec).string())) {
    note("cannot mount the current directory as C:");
    return false;
  }
  if (mach::dos_mount_dir('Z').empty()) {
    std::string dir = data_dir();
    fs::create_directories(dir, ec);
    if (dir.empty() || !mach::dos_mount('Z', absolute_dir(dir))) note("cannot use " + dir + " as Z:");
  }
  mach::dos_set_drive(2);  // C:
  mach::dos_chdir("\\");
  return true;
}

// argv for the program: its own DOS path, then the DOS arguments, each in
// storage of its own (the program upper-cases them in place).
struct ProgramArgs {
  std::vector<std::vector<char>> storage;
  std::vector<char*> argv;
  explicit ProgramArgs(const std::vector<std::string>& args) {
    storage.emplace_back();
    for (char c : std::string("Z:\\DORNEX.EXE")) storage.back().push_back(c);
    for (const std::string& a : args) storage.emplace_back(a.begin(), a.end());
    for (auto& s : storage) {
      s.push_back('\0');
      argv.push_back(s.data());
    }
    argv.push_back(nullptr);
  }
};

}  // namespace

bool add_key_script(const std::string& script, std::string& error) {
  if (!g_run || !g_run->player) {
    error = "no run to play keys in";
    return false;
  }
  ScriptParse p = parse_key_script(script);
  if (!p.ok()) {
    error = "position " + std::to_string(p.error_pos + 1) + ": " + p.error;
    return false;
  }
  if (!p.events.empty()) g_run->script_given = true;
  g_run->player->append(std::move(p.events));
  return true;
}

int host_main(int argc, char** argv) { return host_main_with(argc, argv, dornel_main); }

int host_main_with(int argc, char** argv, ProgramEntry entry) {
  static HostRun run;
  g_run = &run;
  HostOptions& o = run.opts;
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
  // Past a file-size limit a write then fails as on a full disk, and the
  // writer that made it reports it and removes its partial file, instead of
  // the whole run ending on SIGXFSZ.
  signal(SIGXFSZ, SIG_IGN);
  switch (parse_host_options(args, o, error)) {
    case ParseStatus::error:
      note(error);
      return 2;
    case ParseStatus::help:
      std::fputs(host_help_text().c_str(), stdout);
      return 0;
    case ParseStatus::ok:
      break;
  }
  // A window run goes on in dornex-window, before anything is read.
  if (o.batch.format.empty() && o.info.empty() && !g_own_front_open && has_display() &&
      (o.host == FrontKind::sdl || o.host == FrontKind::automatic))
    hand_window_run_over(argv);
  if (!o.batch.format.empty() || !o.info.empty()) {
    // Every file is converted by a run of this same executable.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
      note(std::string(o.info.empty() ? "--convert" : "--info") + ": cannot find this program's own executable");
      return 2;
    }
    self[n] = 0;
    if (!o.info.empty()) return run_info(o.dos_args, o.info == "json", self);
    return run_batch(o.batch, o.dos_args, self);
  }
  std::vector<ScriptEvent> events;
  if (!load_script(o, events)) return 2;
  run.script_given = !events.empty();
  for (const std::string* file : {&o.shot_file, &o.text_file}) {
    std::string why;
    if (!file->empty() && !can_write_host_file(*file, why)) {
      note((file == &o.shot_file ? "--shot=" : "--text=") + *file + ": " + why);
      return 2;
    }
  }
  FrontKind kind = FrontKind::sdl;  // a front end of the host's own shows as a window would
  run.front = g_own_front_open ? g_own_front_open() : open_front(o, kind);
  if (!run.front) return 2;
  o.machine.virtual_clock = resolve_virtual_clock(o.clock, kind);

  // An emulated EGA with the tables delivered for a Super VGA would refuse
  // every picture: it gets the configuration its owner would give it.
  if (o.machine.adapter == mach::Adapter::ega && config_block_as_delivered()) use_ega_configuration();
  mach::machine_init(o.machine);
  if (!mount_drives(o)) return 2;
  run.state_file = o.state_given ? o.state_file : default_state_file();
  std::string why;
  if (!run.state_file.empty() && !mach::machine_state_file_usable(run.state_file, &why)) {
    note("the screen is not kept in " + run.state_file + ": " + why);
    run.state_file.clear();
  }
  std::error_code ec;
  if (!run.state_file.empty() && fs::exists(run.state_file, ec) && !mach::machine_load_screen(run.state_file, &why))
    note("the kept screen in " + run.state_file + " could not be read (" + why + "); starting blank");
  run.player = std::make_unique<ScriptPlayer>(run.port, std::move(events));
  mach::HostHooks& hooks = mach::host_hooks();
  hooks.input_check = on_input_check;
  hooks.terminate = on_terminate;
  hooks.char_out = on_char_out;
  hooks.program_note = on_program_note;
  if (!g_run->opts.picture_png.empty()) {
    hooks.picture_row = on_picture_row;
    hooks.picture_area = on_picture_area;
  }
  run.front->show_start();
  catch_interrupt();

  ProgramArgs program_args(translate_dos_args(o.dos_args));
  int code = entry(static_cast<int>(program_args.argv.size() - 1), program_args.argv.data());
  finish(code);
}

}  // namespace host
