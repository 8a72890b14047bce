/*
 * Asks in a small window whether notices are wanted and passes the answer to the social node.
 */
#include "screens/cloud/push_prompt_ui.h"

#include "cloud/online_social.h"
#include "screens/cloud/chat_panel.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/window_kit.h"

namespace push_prompt_ui {

void show(ScreenHost &host, OnlineSocial &social) {
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    // The button handlers keep plain pointers, so the host and the social node must outlive the
    // window.
    ScreenHost *h = &host;
    OnlineSocial *s = &social;
    window_kit::confirm(
        host, *box, ASK, "ALLOW",
        [h, s] {
            // The window goes first, leaving the screen free for the system's question.
            h->modals()._close_modal();
            s->push_allow();
        },
        "LATER",
        [h, s] {
            s->push_later();
            h->modals()._close_modal();
        },
        "PushAllow", "PushLater");
}

void show_sample(ScreenHost &host) {
    if (OnlineSocial *social = chat_panel::social_of(host))
        show(host, *social);
}

} // namespace push_prompt_ui
