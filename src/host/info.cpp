// --info. Each file is shown by a run of this program of its own, as a batch
// conversion shows it (headless, virtual clock, the mode chosen from the
// picture's size, no name line), with Escape as its only key; the run's
// --batch-report file then says what its header gave (the facts line), what
// of the picture was read (the picture line) and the program's last message.
#include "host/info.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/batch.h"
#include "host/paths.h"

namespace fs = std::filesystem;

namespace host {
namespace {

struct FileFacts {
  bool header = false;  // the facts line: the header was read
  std::string type, info;
  long width = 0, height = 0, colours = 0, bits = 0;
  bool picture = false;  // the picture line: the pixel data was read
  long rows_read = -1;   // rows read whole when the data ended early
  std::string message;   // the program's last message
};

FileFacts read_facts(const std::string& report) {
  FileFacts f;
  const RunReport r = read_report(report);
  f.picture = r.picture;
  f.rows_read = r.rows_read;
  f.message = r.message;
  if (!r.facts.empty()) {
    char type[16] = "";
    int used = 0;
    f.header = std::sscanf(r.facts.c_str(), "%15s %ld %ld %ld %ld %n", type, &f.width, &f.height, &f.colours,
                           &f.bits, &used) == 5;
    f.type = type;
    if (f.header) {
      f.info = r.facts.substr(size_t(used));
      f.info.erase(f.info.find_last_not_of(' ') + 1);
    }
  }
  return f;
}


// Runs the program on one file; the exit status, the report's facts, and
// in `error` the run's first line on standard error.
int show_file(const std::string& file, const std::string& self, FileFacts& facts, std::string& error) {
  char report[] = "/tmp/dornel-info-report-XXXXXX";
  const int report_fd = mkstemp(report);
  char err_name[] = "/tmp/dornel-info-err-XXXXXX";
  const int err_fd = mkstemp(err_name);
  if (err_fd >= 0) unlink(err_name);
  if (report_fd >= 0) close(report_fd);
  std::vector<std::string> args = {self, "--host=headless", "--state=none", "--clock=virtual", "--keys={Esc}"};
  if (report_fd >= 0) args.push_back(std::string("--batch-report=") + report);
  for (const char* a : {"/A", "/Z"}) args.push_back(a);
  args.push_back(fs::absolute(file).string());
  int status = -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  if (pid > 0) waitpid(pid, &status, 0);
  if (report_fd >= 0) {
    facts = read_facts(report);
    unlink(report);
  }
  if (err_fd >= 0) {
    error = first_error_line(err_fd);
    close(err_fd);
  }
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int run_info(const std::vector<std::string>& files, bool json, const std::string& self) {
  if (files.empty()) {
    std::fprintf(stderr, "--info: no files given\n");
    return 1;
  }
  bool all_read = true;
  for (const std::string& file : files) {
    FileFacts f;
    std::string error, trouble;
    std::error_code ec;
    int status = 0;
    if (!fs::is_regular_file(file, ec)) {
      trouble = "not a file";
      status = -1;
    } else {
      status = show_file(file, self, f, error);
    }
    // Read: the pixel data was read, whole or as far as the file goes.
    const bool read = status == 0 && f.picture;
    if (!read) {
      all_read = false;
      if (trouble.empty()) trouble = !f.message.empty() ? f.message : !error.empty() ? error : "cannot be read";
      if (f.header) trouble = "damaged: " + trouble;
    } else if (f.rows_read >= 0) {
      trouble = "ends early: " + std::to_string(f.rows_read) + " of " + std::to_string(f.height) + " rows read";
    }
    std::string line;
    if (json) {
      line = "{\"file\": " + json_string(file) + ", \"read\": " + (read ? "true" : "false");
      if (f.header) {
        line += ", \"type\": " + json_string(f.type) + ", \"info\": " + json_string(f.info) +
                ", \"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height) +
                ", \"colours\": " + (f.colours ? std::to_string(f.colours) : "null") +
                ", \"bits\": " + (f.colours ? "null" : std::to_string(f.bits));
      }
      line += ", \"trouble\": " + (trouble.empty() ? std::string("null") : json_string(trouble)) + "}";
    } else {
      line = file + ":";
      if (f.header) {
        line += " " + f.type + ", " + f.info + ", " + std::to_string(f.width) + "x" + std::to_string(f.height) +
                ", " + (f.colours ? std::to_string(f.colours) + " colours" : std::to_string(f.bits) + " bits a pixel");
        if (!trouble.empty()) line += ", " + trouble;
      } else {
        line += " cannot be read: " + trouble;
      }
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  return all_read ? 0 : 1;
}

}  // namespace host
