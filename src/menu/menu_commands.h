// The menu's commands: a key (or a click) carried out.
#pragma once

#include "menu/menu_keys.h"

Command run_command(int key);
