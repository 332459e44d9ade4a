// Renaming files and changing the current drive and directory: the services
// the menu's file operations add to those of platform.h.
#pragma once
#include <cstdint>

// DOS rename within one drive: 0, or -1.
int16_t rename_file(const char* old_name, const char* new_name);
int16_t set_current_drive(int drive);        // 0 = A; 0, or -1 when there is no such drive
int16_t change_directory(const char* path);  // 0, or -1 when the path is not found
// The volume serial number of `drive` (0 = A); 0 when the drive has none.
uint32_t volume_serial(int drive);
