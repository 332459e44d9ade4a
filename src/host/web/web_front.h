// The web page's front end (see web_front.cpp).
#pragma once
#include <memory>

#include "host/front.h"

namespace host {

// The canvas of the page; the page's script (web/page.js) is its other half.
std::unique_ptr<FrontEnd> open_web_front();

// The page gave more keys to play: the program is running again until it
// waits with the script used up.
void web_keys_added();

}  // namespace host
