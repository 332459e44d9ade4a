// Messages on the screen: a result code's message, the status line, the
// file name line under a picture and the text pages of help.
#pragma once
#include <cstdint>

// The message of a negative result code on the last text row of a graphics
// mode, or on the status line in text mode. Returns 0.
int16_t show_result_message(int16_t code, const char* name);
void show_status_line(const char* text);
// `name` on the last text row of the mode, centred.
void show_file_name(const char* name);
// A text page of `count` lines under the title line; ends the program when
// `exit_after` is set (the usage screen).
void show_help_screen(const char* const* lines, int count, bool exit_after);
