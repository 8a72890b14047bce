/*
 * Supplies the shared HUD entry with its look, its poll setting and its tap action; the look
 * recomputes `wanted` at every call and never marks news, so an open offer changes visibility
 * alone.
 */
#include "screens/cloud/community_button.h"

#include "screens/cloud/community_ui.h"

namespace community_button {

namespace {

HudEntryLook community_look(ScreenHost &host) {
    return {.news = false, .wanted = wanted(&host)};
}

} // namespace

bool wanted(const ScreenHost *host) {
    return host && !community_ui::tiles(*host).empty();
}

const HudEntrySpec SPEC{
    .name = NODE_NAME,
    .icon = ICON,
    .caption = CAPTION,
    .look = community_look,
    .show = community_ui::show,
    .poll_at_start = true,
};

void setup(ScreenHost &host) {
    hud_entry::setup<CommunityButton>(host);
}

} // namespace community_button
