#include "state/viewing.h"

ViewFlags view_flags;
ViewerState viewer_state;
ViewingCalls viewing_calls;
