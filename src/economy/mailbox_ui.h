#pragma once
// The mailbox window (reused under the id "mail"). It is built with its feature; until then showing it opens
// nothing.

class ScreenHost;

namespace mailbox_ui {
void show(ScreenHost &host);
} // namespace mailbox_ui
