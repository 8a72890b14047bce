#pragma once
// The raven errands window (reused under the id "errands"). It is built with its feature; until then showing
// it opens nothing.

class ScreenHost;

namespace raven_errands_ui {
void show(ScreenHost &host);
} // namespace raven_errands_ui
