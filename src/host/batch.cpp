// Batch conversion. Each file is converted by a run of this program of its
// own: headless, virtual clock, the smallest mode that fits the picture (/A),
// no name line on the picture (/Z), and drive C: on an empty staging folder
// that /D makes the output folder. What the run wrote there is then moved
// beside the file (or into --out), named after the file, never over an
// existing file unless --force was given, and never over a file of the run.
// The run tells in its --batch-report file what became of the picture (its
// size, what the screen showed of it, the rows read when the file ended
// early) and of its writes, so that the progress line can say a picture was
// cut short or cut to the screen, or that the disk was full. A picture that
// no mode of the board holds ends its run at the header; it is run again on
// a board with a mode of its own size.
#include "host/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "encode/writers.h"
#include "host/paths.h"
#include "machine/board.h"

namespace fs = std::filesystem;

namespace host {
namespace {

// The board of a batch run: 16 MB of video memory, where the VESA BIOS
// offers 256-colour modes up to 4096 x 3072 and 24-bit modes up to
// 1280 x 1024. A picture larger than 4096 x 3072 is run again on a board
// with a 256-colour mode of its own size (see board_for).
constexpr uint32_t kStandardVramKb = 16384;
// The program's widths and heights are signed 16-bit values.
constexpr long kMaxSide = 32767;
static_assert(uint64_t(kMaxSide) * kMaxSide <= uint64_t(mach::kMaxVramKb) * 1024,
              "the largest board holds the largest 256-colour screen");

struct Format {
  const char* name;
  char key;             // the viewer's writer key
  const char* answers;  // to the writer's own questions, in the order it asks
};

// Formats whose question depends on the screen ask at most one question, so
// an answer not asked for is left over for the viewer, where Y and N do nothing.
constexpr Format kFormats[] = {
    // Not a writer of the viewer: the run itself keeps the picture shown
    // (--picture-png), so the viewer is only left.
    {"png", 0, ""},
    {"gif", 'G', ""},         {"gif:interlaced", 'I', ""}, {"gif:mirrored", 'M', ""},
    {"gif:upside-down", 'U', ""}, {"gif:clockwise", '>', ""}, {"gif:counter-clockwise", '<', ""},
    {"pcx", 'Z', "N"},        {"pcx:24", 'Z', "Y"},        {"bmp", 'W', "N"},
    {"bmp:rle", 'W', "Y"},    {"tif", 'S', "N"},           {"tif:24", 'S', "Y"},
    {"tga", 'T', "YN"},       {"tga:rle", 'T', "YY"},      {"tga:16", 'T', "NN"},
    {"tga:16rle", 'T', "NY"}, {"lbm", 'D', "NY"},          {"lbm:pbm", 'D', "YY"},
    {"lbm:raw", 'D', "NN"},   {"cut", 'C', "Y"},           {"pic", 'P', "Y"},
    {"pic:pcpaint", 'P', "N"}, {"scx", 'R', "N"},          {"scx:egapaint", 'R', "Y"},
};

const Format* find_format(const std::string& name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(uint8_t(c)));
  for (const Format& f : kFormats)
    if (lower == f.name) return &f;
  return nullptr;
}

struct Job {
  std::string file;
  fs::path stage;
  pid_t pid = -1;
  int err_fd = -1;     // the run's standard error, kept for its message
  std::string report;  // the run's --batch-report file
  // The board: 16 MB of video memory and the standard modes, or (for a
  // picture larger than all of them) a mode of the picture's own size.
  uint32_t vram_kb = kStandardVramKb;
  long mode_width = 0, mode_height = 0;
};


}  // namespace

RunReport read_report(const std::string& file) {
  RunReport r;
  std::string text;
  if (file.empty() || !read_host_file(file, text)) return r;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "picture") {
      r.picture = std::sscanf(value.c_str(), "%ld %ld %ld %ld %ld", &r.width, &r.height, &r.shown_width,
                              &r.shown_height, &r.rows_read) == 5;
    } else if (key == "write-failure") {
      r.write_failure = std::atoi(value.c_str());
    } else if (key == "message") {
      r.message = value;
    } else if (key == "png-failure") {
      r.png_failure = value;
    } else if (key == "png-note") {
      r.png_note = value;
    } else if (key == "facts") {
      r.facts = value;
    } else if (key == "larger") {
      if (std::sscanf(value.c_str(), "%ld %ld", &r.larger_width, &r.larger_height) != 2)
        r.larger_width = r.larger_height = 0;
    }
  }
  return r;
}

namespace {

// A write that failed, in the words a person looks for.
std::string write_failure_text(int e) {
  if (e == ENOSPC) return "disk full";
  if (e == EFBIG) return "the file-size limit was reached";
  return std::strerror(e);
}


bool start(Job& job, const BatchOptions& o, const std::string& self) {
  const fs::path file = fs::absolute(job.file);
  const fs::path out = o.out_dir.empty() ? file.parent_path() : fs::path(o.out_dir);
  std::string pattern = (out / ".dornel-batch-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  job.stage = pattern;
  char err_name[] = "/tmp/dornel-batch-err-XXXXXX";
  job.err_fd = mkstemp(err_name);
  if (job.err_fd >= 0) unlink(err_name);
  char report_name[] = "/tmp/dornel-batch-report-XXXXXX";
  const int report_fd = mkstemp(report_name);
  if (report_fd >= 0) {
    close(report_fd);
    job.report = report_name;
  }
  std::vector<std::string> args = {self, "--host=headless", "--state=none", "--clock=virtual",
                                   "--mount=C:" + job.stage.string(), "--keys=" + batch_keys(o.format)};
  if (!job.report.empty()) args.push_back("--batch-report=" + job.report);
  if (find_format(o.format)->key == 0) args.push_back("--picture-png=" + (job.stage / "PICTURE.PNG").string());
  // A picture that no mode of the board holds ends the run at its header;
  // it is then run again on a board of its size.
  args.push_back("--vram=" + std::to_string(job.vram_kb));
  if (job.mode_width > 0)
    args.push_back("--vesa-mode=" + std::to_string(job.mode_width) + "x" + std::to_string(job.mode_height));
  args.push_back("--stop-when-larger");
  // The writers work a row of the screen in the program's heap (a 24-bit
  // PCX 13 bytes a pixel): room for rows of the widest screen of the board.
  const uint32_t widest = job.mode_width > 0 ? job.mode_width : 4096;
  args.push_back("--heap-extra=" + std::to_string((16 * widest + 1023) / 1024));
  for (const char* a : {"/A", "/Z", "/D"}) args.push_back(a);
  args.push_back(file.string());
  job.pid = fork();
  if (job.pid < 0) return false;
  if (job.pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    if (job.err_fd >= 0) dup2(job.err_fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  return true;
}

// The board for a picture of width x height that no standard mode holds: a
// 256-colour mode of the picture's size (the width rounded up to 8 pixels
// while the program's 16-bit sizes hold it) and the smallest video memory,
// a power of two from 16 MB, that holds its screen (at most 1 GB, for
// 32767 x 32767). False for a side of more than 32767 pixels, which the
// program's sizes cannot hold.
bool board_for(long width, long height, Job& job) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  const long mode_width = std::min<long>((width + 7) / 8 * 8, kMaxSide);
  const uint64_t screen = uint64_t(mode_width) * uint64_t(height);
  uint64_t vram = uint64_t(kStandardVramKb) * 1024;
  while (vram < screen) vram *= 2;
  if (vram > uint64_t(mach::kMaxVramKb) * 1024) return false;
  job.vram_kb = uint32_t(vram / 1024);
  job.mode_width = mode_width;
  job.mode_height = height;
  return true;
}

// The output's host name: the file's own name with the written extension,
// in lower case when the file's extension is.
fs::path output_name(const fs::path& file, const fs::path& written, const fs::path& out_dir) {
  std::string ext = written.extension().string();
  const std::string own = file.extension().string();
  const bool lower = !own.empty() && std::islower(uint8_t(own.back()));
  if (lower)
    for (char& c : ext) c = char(std::tolower(uint8_t(c)));
  return out_dir / (file.stem().string() + ext);
}

// Whether `path` is one of the files this run converts.
bool is_input(const fs::path& path, const std::vector<std::string>& inputs) {
  std::error_code ec;
  for (const std::string& f : inputs)
    if (fs::equivalent(path, f, ec)) return true;
  return false;
}

// Moves what the run wrote out of the staging folder. Returns the paths of
// the outputs (none, and a reason in `why`, when nothing could be placed). A file of the
// run is never replaced, --force or not.
std::vector<std::string> place_outputs(const Job& job, const BatchOptions& o,
                                       const std::vector<std::string>& inputs, std::string& why) {
  const fs::path file = fs::absolute(job.file);
  const fs::path out = o.out_dir.empty() ? file.parent_path() : fs::path(o.out_dir);
  std::vector<std::string> placed;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(job.stage, ec)) {
    if (!entry.is_regular_file() || entry.file_size() == 0) continue;
    const fs::path target = output_name(file, entry.path(), out);
    if (is_input(target, inputs)) {
      why = "not written over " + target.string() + ", a file this run converts";
      continue;
    }
    if (!o.force) {
      // link() never replaces: the target is created only if it is not there.
      if (link(entry.path().c_str(), target.c_str()) != 0) {
        why = target.string() + (errno == EEXIST ? " exists (--force replaces it)" : ": " + std::string(std::strerror(errno)));
        continue;
      }
    } else if (std::rename(entry.path().c_str(), target.c_str()) != 0) {
      why = target.string() + ": " + (errno == ENOSPC ? std::string("disk full") : std::strerror(errno));
      continue;
    }
    placed.push_back(target.string());
  }
  fs::remove_all(job.stage, ec);
  if (placed.empty() && why.empty()) why = "nothing written";
  return placed;
}

// What the batch shows as it goes. On a terminal: one line rewritten in
// place (files done of all, files a second, the time left) and, when the
// batch ends, a summary and the lines of the files that failed. Elsewhere
// (a log, a pipe): one line a file as it ends and, at the end, one line
// naming the files that failed (each file's own line stays the only line
// that starts with its name, for scripts that read the log).
class Progress {
 public:
  Progress(size_t total, bool terminal)
      : total_(total), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

  // A file has ended: `line` says how; `ok` when it was written whole.
  void file_done(const std::string& file, const std::string& line, bool ok) {
    ++done_;
    if (!ok) {
      failures_.push_back(line);
      failed_files_.push_back(file);
    }
    if (!terminal_) {
      std::fprintf(stderr, "%s\n", line.c_str());
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (done_ < total_ && now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? double(done_) / seconds : 0;
    char text[160];
    int n = std::snprintf(text, sizeof text, "\r%zu/%zu files", done_, total_);
    if (rate > 0) n += std::snprintf(text + n, sizeof text - size_t(n), ", %.1f a second", rate);
    if (rate > 0 && done_ < total_)
      n += std::snprintf(text + n, sizeof text - size_t(n), ", about %s left",
                         duration_text(double(total_ - done_) / rate).c_str());
    if (!failures_.empty()) std::snprintf(text + n, sizeof text - size_t(n), ", %zu failed", failures_.size());
    std::fprintf(stderr, "%s\033[K", text);
    std::fflush(stderr);
  }

  void finish() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (terminal_) {
      std::fprintf(stderr, "\r\033[K%zu of %zu files written whole in %s\n", done_ - failures_.size(), total_,
                   duration_text(seconds).c_str());
    }
    if (failures_.empty()) return;
    if (terminal_) {
      std::fprintf(stderr, "%zu of %zu files failed:\n", failures_.size(), total_);
      for (const std::string& f : failures_) std::fprintf(stderr, "%s\n", f.c_str());
    } else if (total_ > 1) {
      std::string names;
      for (const std::string& f : failed_files_) names += (names.empty() ? "" : ", ") + f;
      std::fprintf(stderr, "%zu of %zu files failed: %s\n", failures_.size(), total_, names.c_str());
    }
  }

 private:
  static std::string duration_text(double seconds) {
    const long s = long(seconds + 0.5);
    char text[32];
    if (s < 60) std::snprintf(text, sizeof text, "%ld s", s);
    else if (s < 3600) std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
    else std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
    return text;
  }

  size_t total_, done_ = 0;
  bool terminal_;
  std::chrono::steady_clock::time_point start_, shown_{};
  std::vector<std::string> failures_, failed_files_;
};

// The screen size a ColoRIX or EGA Paint file holds (these writers write a
// screen of a fixed size that their extension names, whatever the picture's);
// false for the other files.
bool fixed_screen_size(const std::string& path, int& width, int& height) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = char(std::toupper(uint8_t(c)));
  if (ext.size() != 4 || ext.compare(0, 3, ".SC") != 0) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t h[8];
  const bool rix = std::fread(h, 1, sizeof h, f) == sizeof h && std::memcmp(h, "RIX3", 4) == 0;
  std::fclose(f);
  if (rix) {
    width = h[4] | h[5] << 8;
    height = h[6] | h[7] << 8;
  } else {  // EGA Paint: a raw screen, 640 x 350 (SCR) or 640 x 480 (SCP)
    width = 640;
    height = ext == ".SCR" ? 350 : 480;
  }
  return true;
}

// The part of the picture a fixed-size screen file among `placed` leaves
// out ("" when each holds the whole picture).
std::string fixed_screen_cut(const std::vector<std::string>& placed, const RunReport& r) {
  for (const std::string& path : placed) {
    int w = 0, h = 0;
    if (fixed_screen_size(path, w, h) && (w < r.width || h < r.height))
      return "a screen file of " + std::to_string(w) + "x" + std::to_string(h) + " holds only that much of " +
             std::to_string(r.width) + "x" + std::to_string(r.height);
  }
  return "";
}

// One file's line, to `progress`; true when the file was written whole.
bool report(const Job& job, int status, const BatchOptions& o, const std::vector<std::string>& inputs,
            Progress& progress) {
  std::string why;
  std::vector<std::string> placed;
  const RunReport r = read_report(job.report);
  if (!job.report.empty()) unlink(job.report.c_str());
  const bool ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ran) {
    placed = place_outputs(job, o, inputs, why);
    if (placed.empty() && r.write_failure) why = write_failure_text(r.write_failure);
  } else {
    std::error_code ec;
    fs::remove_all(job.stage, ec);
    if (r.write_failure) why = write_failure_text(r.write_failure);
    else if (r.larger_width > 0)
      why = "no mode of its board holds " + std::to_string(r.larger_width) + "x" + std::to_string(r.larger_height);
    else if (!r.png_failure.empty()) why = r.png_failure;
    else if (!r.message.empty()) why = r.message;
    else why = job.err_fd >= 0 ? first_error_line(job.err_fd) : "";
    if (why.empty())
      why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "killed by a signal";
  }
  if (job.err_fd >= 0) close(job.err_fd);
  // What the output lacks: the rows after the file ended, the part of the
  // picture beyond the largest mode or beyond a fixed-size screen file.
  std::string lacks;
  if (!placed.empty() && r.picture) {
    if (r.rows_read >= 0)
      lacks = "the file ends early: only the first " + std::to_string(r.rows_read) + " of " +
              std::to_string(r.height) + " rows";
    if (r.shown_width < r.width || r.shown_height < r.height)
      lacks += std::string(lacks.empty() ? "" : "; ") + "larger than DORNEL shows: cut to " +
               std::to_string(r.shown_width) + "x" + std::to_string(r.shown_height) + " of " +
               std::to_string(r.width) + "x" + std::to_string(r.height);
    else if (const std::string cut = fixed_screen_cut(placed, r); !cut.empty())
      lacks += std::string(lacks.empty() ? "" : "; ") + cut;
  }
  if (!placed.empty() && !r.png_note.empty()) lacks += std::string(lacks.empty() ? "" : "; ") + r.png_note;
  const bool ok = !placed.empty() && why.empty() && lacks.empty();
  std::string written;
  for (const std::string& path : placed) written += (written.empty() ? "" : ", ") + path;
  std::string line = job.file + ": ";
  if (!placed.empty() && why.empty()) {
    line += "written " + written;
    if (!lacks.empty()) line += " (" + lacks + ")";
  } else {
    line += "failed: " + why;
    if (!placed.empty()) line += " (written " + written + (lacks.empty() ? "" : "; " + lacks) + ")";
  }
  progress.file_done(job.file, line, ok);
  return ok;
}

// A run that stopped at a picture larger than its board's modes is started
// again on a board of the picture's size; a picture larger than the largest
// board is refused, saying so.
enum class Again { no, started, refused };

Again run_again_if_larger(Job& job, const BatchOptions& o, const std::string& self, Progress& progress) {
  const RunReport r = read_report(job.report);
  if (r.larger_width <= 0 || job.mode_width > 0) return Again::no;
  std::error_code ec;
  fs::remove_all(job.stage, ec);
  if (!job.report.empty()) unlink(job.report.c_str());
  if (job.err_fd >= 0) close(job.err_fd);
  Job again;
  again.file = job.file;
  const std::string size = std::to_string(r.larger_width) + "x" + std::to_string(r.larger_height);
  std::string why;
  if (!board_for(r.larger_width, r.larger_height, again)) {
    why = size + " is larger than the batch can hold (at most " + std::to_string(kMaxSide) + " pixels a side)";
  } else if (!start(again, o, self)) {
    why = "cannot start a run for it (" + std::string(std::strerror(errno)) + ")";
    if (!again.stage.empty()) fs::remove_all(again.stage, ec);
    if (!again.report.empty()) unlink(again.report.c_str());
    if (again.err_fd >= 0) close(again.err_fd);
  } else {
    job = again;
    return Again::started;
  }
  progress.file_done(job.file, job.file + ": failed: " + why, false);
  return Again::refused;
}

// Where a file's outputs go and the name they share: the folder, the file's
// name without its extension, and the case of that extension.
std::string output_key(const std::string& input, const BatchOptions& o) {
  const fs::path file = fs::absolute(input);
  const fs::path out = o.out_dir.empty() ? file.parent_path() : fs::path(o.out_dir);
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(out, ec);
  const std::string own = file.extension().string();
  const bool lower = !own.empty() && std::islower(uint8_t(own.back()));
  return (ec ? out : dir).string() + "/" + file.stem().string() + (lower ? " lower" : " upper");
}

}  // namespace

std::string batch_keys(const std::string& format) {
  const Format* f = find_format(format);
  if (!f) return "";
  // The staging folder is empty, so the name is never asked about again;
  // CUT asks to convert twice, for its PAL file and then for itself.
  if (!f->key) return "{Esc}";
  std::string keys = std::string(1, f->key) + "Y" + f->answers;
  return keys + "{Esc}";
}

bool batch_writer_built(const std::string& format) {
  const Format* f = find_format(format);
  return f && (!f->key || find_writer_key(int16_t(f->key)) != nullptr);
}

std::string batch_format_list() {
  std::string list;
  for (const Format& f : kFormats) list += (list.empty() ? "" : " ") + std::string(f.name);
  return list;
}

int run_batch(const BatchOptions& o, const std::vector<std::string>& files, const std::string& self) {
  if (files.empty()) {
    std::fprintf(stderr, "--convert: no files given\n");
    return 1;
  }
  std::error_code ec;
  if (!o.out_dir.empty() && !fs::is_directory(o.out_dir, ec)) {
    std::fprintf(stderr, "dornex: --out=%s: %s\n", o.out_dir.c_str(),
                 fs::exists(o.out_dir, ec) ? "not a folder" : "no such folder");
    return 2;
  }
  bool all_ok = true;
  Progress progress(files.size(), isatty(STDERR_FILENO) == 1);
  // Two files whose outputs would share a name: the first on the command
  // line is converted, the others are refused before they run.
  std::map<std::string, std::string> owner;  // output_key -> the file converted under it
  std::map<pid_t, Job> running;
  size_t next = 0;
  while (next < files.size() || !running.empty()) {
    while (next < files.size() && int(running.size()) < o.jobs) {
      Job job;
      job.file = files[next++];
      if (!fs::is_regular_file(job.file, ec)) {
        progress.file_done(job.file, job.file + ": failed: not a file", false);
        all_ok = false;
        continue;
      }
      const auto [it, first] = owner.emplace(output_key(job.file, o), job.file);
      if (!first) {
        progress.file_done(job.file, job.file + ": failed: not converted: its output would have the name of " + it->second +
                               "'s",
                           false);
        all_ok = false;
        continue;
      }
      if (!start(job, o, self)) {
        const int e = errno;
        const fs::path dir = o.out_dir.empty() ? fs::absolute(job.file).parent_path() : fs::path(o.out_dir);
        progress.file_done(job.file, job.file + ": failed: cannot write in " + dir.string() + " (" +
                               (e == ENOSPC ? "disk full" : std::strerror(e)) + ")",
                           false);
        if (!job.stage.empty()) fs::remove_all(job.stage, ec);
        if (!job.report.empty()) unlink(job.report.c_str());
        all_ok = false;
        continue;
      }
      running[job.pid] = job;
    }
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    Job job = it->second;
    running.erase(it);
    switch (run_again_if_larger(job, o, self, progress)) {
      case Again::no:
        if (!report(job, status, o, files, progress)) all_ok = false;
        break;
      case Again::started:
        running[job.pid] = job;
        break;
      case Again::refused:
        all_ok = false;
        break;
    }
  }
  progress.finish();
  return all_ok ? 0 : 1;
}

// The first line the run wrote on standard error, for the progress line and --info.
std::string first_error_line(int fd) {
  std::string text;
  char buf[512];
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() < 4096) text.append(buf, size_t(n));
  const size_t nl = text.find('\n');
  return nl == std::string::npos ? text : text.substr(0, nl);
}

}  // namespace host
