#pragma once
// The raven errands window (reused under the id "errands"). It is built with its feature; until then showing
// it opens nothing.

class MainScreen;

namespace raven_errands_ui {
void show(MainScreen &host);
} // namespace raven_errands_ui
