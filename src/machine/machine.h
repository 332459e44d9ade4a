// The emulated PC: one machine per process, reached through free functions.
// The program layer talks to it only through src/platform; the host builds it,
// feeds it input and shows its screen. The board (board.h) and the bus
// (bus.h) are what every device shares; this is the whole machine.
#pragma once
#include <cstdint>
#include <string>

#include "machine/board.h"
#include "machine/bus.h"

namespace mach {

void machine_init(const MachineConfig& cfg);  // builds a fresh machine

// The kept screen: the display's whole state in a file of the host. Only a
// regular file is read or replaced; `why` (when given) says why a call failed.
bool machine_state_file_usable(const std::string& host_file, std::string* why = nullptr);
bool machine_save_screen(const std::string& host_file, std::string* why = nullptr);
bool machine_load_screen(const std::string& host_file, std::string* why = nullptr);

// A resume record names the picture it was made from by its DOS name. When
// a record is written, the host file its name leads to (device, inode, size,
// change time) is noted, together with the record's own host path, and kept
// with the screen. A later run asks whether the name still leads to that same
// file: false when this record and name were noted and the file was renamed,
// replaced, changed or removed since; true when they hold, or when nothing
// was noted for this record (no kept screen, or one kept for another record).
void machine_note_resume_record(const std::string& record_name, const std::string& named_file);
bool machine_resume_record_holds(const std::string& record_name, const std::string& named_file);
void machine_forget_resume_record();

}  // namespace mach
