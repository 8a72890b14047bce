#pragma once
// The skills page's chrome; it comes with the skill screens, and installs nothing until then.

class Control;

namespace skill_menu_chrome {
void install(Control &surface);
} // namespace skill_menu_chrome
