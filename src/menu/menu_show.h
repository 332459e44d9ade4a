// The menu's commands that show pictures or pages over it: Enter (the file
// at the cursor, or the tagged files round and round), F2 (a slideshow of the
// tagged files), F3 (the information line), F1 (help) and Alt F6 (the modes).
#pragma once

#include "menu/menu_keys.h"

Command show_files();
Command slideshow();
void information();
Command modes_page();
Command help_page();
