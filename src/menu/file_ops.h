// Copying and moving the menu's files to another directory or drive.
#pragma once
#include <cstdint>

int16_t copy_or_move_files(char* dest, int16_t move);
int16_t check_destination(char* dest);
// True when list entry `index` names a file that is in `dest`; its size goes
// to `size` when that is not null.
bool exists_at_destination(const char* dest, int16_t index, uint32_t* size = nullptr);
