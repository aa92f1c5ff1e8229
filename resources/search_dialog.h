#pragma once

#include "platform/window/dialog_template.h"

namespace fw::res {

// Dialog template 100: the Search Internet window, in basic mode. The controls of advanced mode
// and those that are never shown (the mirror country and the response text) start hidden; Stop
// Download and Download Chord File start disabled.
const platform::DialogTemplate& SearchInternetDialog();

} // namespace fw::res
