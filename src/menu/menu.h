// The file menu: the text screen of picture files, its keys and mouse zones
// (menu_screen.h, menu_cursor.h, menu_commands.h).
#pragma once
#include <cstdint>

// Lists `spec` and carries out keys until Escape; 0, or the result code of
// a command that ended the menu.
int16_t file_menu(const char* spec);
