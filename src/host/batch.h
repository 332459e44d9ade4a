// Batch conversion from the shell: each file is shown headless in a run of
// its own and written with the writer that the viewer's key runs.
#pragma once
#include <string>
#include <vector>

namespace host {

struct BatchOptions {
  std::string format;   // "" when --convert was not given; else FORMAT[:VARIANT]
  std::string out_dir;  // "" : beside each file
  bool force = false;   // an existing output may be replaced
  int jobs = 1;         // runs at a time
};

// The keys that drive the viewer through one conversion: the writer's key,
// Y to the question whether to convert, the answers to the writer's own
// questions, and Escape. Empty for a format or variant that is not known.
std::string batch_keys(const std::string& format);
// Whether this program has the writer behind the format's key.
bool batch_writer_built(const std::string& format);
// The formats and variants, for messages.
std::string batch_format_list();

// Converts `files`; `self` is this program's executable. One line per file
// on standard error. 0 when every file was written, 1 otherwise.
// What a run's --batch-report says (absent lines leave their defaults).
struct RunReport {
  bool picture = false;  // a picture was shown
  long width = 0, height = 0, shown_width = 0, shown_height = 0;
  long rows_read = -1;    // rows read whole when the file ended early, else -1
  int write_failure = 0;  // errno of a write that failed
  std::string message;    // the program's last message, with host paths
  std::string png_failure;  // why the run's PNG was not written
  std::string png_note;     // what the run's PNG, written, lacks of the file
  std::string facts;        // the header's facts as the run noted them (for --info)
  long larger_width = 0, larger_height = 0;  // a picture no 256-colour mode held (--stop-when-larger)
};
RunReport read_report(const std::string& file);

// The first line a run wrote to the file open at fd (its standard error).
std::string first_error_line(int fd);

int run_batch(const BatchOptions& o, const std::vector<std::string>& files, const std::string& self);

}  // namespace host
