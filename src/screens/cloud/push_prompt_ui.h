#pragma once
// The notice pre-prompt: a small window that asks, at a good moment, whether the phone may show the
// game's notices, before the system's own question. The online social node opens it through its
// `push_prompt_wanted` signal once it has counted the ask; ALLOW hands over to the system's question
// and LATER closes it. The host connects the signal at start-up.

class OnlineSocial;
class ScreenHost;

namespace push_prompt_ui {

inline constexpr const char *NAME = "PushPrePrompt";
inline constexpr const char *TITLE = "NOTICES";
inline constexpr const char *ASK =
    "Daily Diamond gifts, ranking rewards and a full offline chest: get a notice on this phone?";

void show(ScreenHost &host, OnlineSocial &social);
// The window over the host's own social node (the screen table and the tour); nothing without one.
void show_sample(ScreenHost &host);

} // namespace push_prompt_ui
