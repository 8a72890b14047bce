#pragma once
// The gear page's category chrome; it comes with the gear screens, and installs nothing until then.

class Control;

namespace gear_category_chrome {
void install(Control &surface);
} // namespace gear_category_chrome
