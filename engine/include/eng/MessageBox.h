// The message box: a titled text shown to the user over the game. Recorded to the trace
// (`message_box`); shown as a real dialog when the game has a window.
#pragma once

#include <string>

namespace eng {

void MessageBox(const std::string& text, const std::string& title);

}  // namespace eng
