// Cindra's coffer: the button on the broker's picture and the window of the equipment summon
// milestones, one tab for blades and one for talismans, with the level strip, the eight-node track
// and a reward card per milestone. A claim presents the preview's sequence and revision, so rewards
// that changed since the window was built are refused.

#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shell/pages/shop_page.h"
#include "shell/pages/shop_page_parts.h"
#include "ui/button_states.h"
#include "ui/host_modals.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace shop_page {

namespace {

// The coffer window is built anew from the game's milestone preview whenever it opens, when a tab
// is chosen and after a claim; none of its widgets are updated in place. gift_box reads the chosen
// tab from the shop state, then gives each row to milestone_row with the sequence and revision of
// the same preview. The row's tap holds copies of these and passes them to claim, which asks the
// game and calls gift_box again with the refusal text, or with an empty one on success. The tab is
// the one thing remembered between two builds.
constexpr float GIFT_SIDE = 84;
constexpr float ROW_H = 96;
constexpr float TILE = 72;
constexpr Color LIT = Color::bytes(0xe0, 0x9a, 0x2e);
constexpr Color LIT_RIM = Color::bytes(0xff, 0xd8, 0x7a);
constexpr Color DARK = Color::bytes(0x26, 0x1e, 0x18);
constexpr Color DARK_RIM = Color::bytes(0x70, 0x6a, 0x60);
constexpr Color CLAIM_RIM = Color::bytes(0xff, 0xb8, 0x3a);
constexpr Color BROWN_RIM = Color::bytes(0x6e, 0x52, 0x35);
// These ids go to the preview call and into the tab names, and gift_box stores the tapped one in
// gift_tab, so the spelling has to match in all of these places.
constexpr std::string_view CATEGORIES[] = {"weapon", "accessory"};

// One row that is ok and not yet accepted is enough. milestone_row uses the same test for its
// CLAIM button, so the sign on the coffer and the buttons inside it agree; change both together.
bool category_ready(GameState &game, std::string_view category) {
    const Dict preview = game.collection_milestone_preview(category);
    for (const Value &v : json::list(preview, "rows"))
        if (v.is_object() && json::flag(v.get_object(), "ok") && !json::flag(v.get_object(), "accepted"))
            return true;
    return false;
}

// Draw totals at which the levels begin, kept in list order because gift_box looks them up by the
// zero-based level.
std::vector<int64_t> starts_of(const Dict &progress) {
    std::vector<int64_t> out;
    for (const Value &v : json::list(progress, "level_starts"))
        if (json::is_number(v))
            out.push_back(json::whole(v));
    return out;
}

std::unique_ptr<Control> segment(bool visible, bool lit) {
    auto bar = std::make_unique<ColorRect>("GiftSegment");
    bar->set_color(lit ? LIT : DARK_RIM);
    bar->set_custom_minimum_size({6, 18});
    bar->set_h_size_flags(SizeFlags{Place::Center, false});
    // A hidden segment keeps its place so the nodes line up into one track.
    if (!visible)
        bar->set_modulate(Color(1, 1, 1, 0));
    return bar;
}

// Row is the copy taken when the window was built, so its flags only sort out the taps that need
// no call: an accepted row does nothing, and a row that is not ok shows its reason, or "Not yet."
// when it has none. For the rest the game's answer decides.
void claim(ScreenHost &host, const std::string &category, const Dict &row, int64_t sequence,
           int64_t revision) {
    GameState *game = host.session().game();
    if (!game || json::flag(row, "accepted"))
        return;
    if (!json::flag(row, "ok")) {
        host.feedback()._toast_message(json::text(row, "reason").empty() ? std::string("Not yet.")
                                                                         : json::text(row, "reason"));
        return;
    }
    const Dict r = game->claim_collection_milestone(category, json::whole(row, "slot"), sequence, revision);
    const bool ok = json::flag(r, "ok");
    host.feedback().play_ui_cue(ok ? "reward" : "error");
    host.session()._update_hud();
    // Comes last because category and row are references to copies held by the tapped button's
    // callback, and nothing here reads them once the window is built again. The new build also
    // fetches a fresh sequence and revision.
    gift_box(host, ok ? std::string() : json::text(r, "message"));
}

// Builds one milestone: its piece of the track on the left and its reward card on the right. The
// next row is passed in only to colour the lower half of the link between two nodes; it is null
// after the last row.
void milestone_row(ScreenHost &host, VBoxContainer &box, const std::string &category, const Dict &row,
                   const Dict &progress, bool first, bool last, const Dict *next, int64_t sequence,
                   int64_t revision) {
    const int64_t total = json::whole(progress, "total");
    const int64_t need = json::whole(row, "draws_required");
    const bool reached = total >= need;
    // The link between two nodes is drawn half by each row, and both halves follow the lower row's
    // need. With a total of 50 and needs of 30 and 60, the first node is lit, while its lower
    // segment, the second row's upper segment and the second node stay dark.
    const bool next_reached = next && total >= json::whole(*next, "draws_required");
    // Reaching the draw count is not enough for a claim: the preview's ok flag decides, while
    // reached only colours the track and the title.
    const bool ready = json::flag(row, "ok") && !json::flag(row, "accepted");
    const bool accepted = json::flag(row, "accepted");
    const int64_t slot = json::whole(row, "slot");
    auto *line = box.make_child<HBoxContainer>("GiftRow_" + std::to_string(slot));
    line->set_custom_minimum_size({0, ROW_H});
    line->add_theme_constant_override("separation", 10);
    auto *track = line->make_child<VBoxContainer>("GiftTrack");
    track->set_custom_minimum_size({96, ROW_H});
    // No gap, because the parts fill the row exactly: 18 for the upper segment, 60 for the node
    // and 18 for the lower one make the 96 of ROW_H.
    track->add_theme_constant_override("separation", 0);
    track->add(segment(!first, reached));
    auto *node = track->make_child<PanelContainer>("GiftNode");
    node->set_custom_minimum_size({60, 60});
    node->set_h_size_flags(SizeFlags{Place::Center, false});
    node->add_theme_stylebox_override(
        "panel", ui_kit::edged(reached ? LIT : DARK, reached ? LIT_RIM : DARK_RIM, 2, 30));
    // The node's text is worked out from the level starts and this row's need, so it does not
    // change with the player's own total.
    auto level = _text(host, _gift_level(starts_of(progress), need), 24, WHITE);
    level->set_name("GiftNodeText");
    level->set_auto_translate(AutoTranslate::Off);
    level->set_horizontal_alignment(TextAlign::Center);
    node->add(std::move(level));
    track->add(segment(!last, next_reached));

    auto made = window_kit::row_card(ready ? "ready" : "");
    made->set_name("GiftCard");
    made->set_custom_minimum_size({0, ROW_H});
    made->set_h_size_flags(EXPAND_FILL);
    PanelContainer *card = line->add(std::move(made));
    auto *inner = card->make_child<HBoxContainer>("GiftCardLine");
    inner->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    // Shared by the reward tile and the CLAIM button. Category and row are captured by value
    // because the preview they come from is a local of gift_box and is gone before a tap can
    // happen.
    const auto tap = [h, category, row, sequence, revision] { claim(*h, category, row, sequence, revision); };
    const std::string name = json::text(row, "name");
    const int64_t count = json::whole(row, "count");
    auto tile = widgets::small_button(host.kit(), "", tap, false, TILE, TILE);
    tile->set_name("GiftReward_" + std::to_string(slot));
    tile->tooltip = fill("%s x%d", {name, count});
    tile->add_theme_stylebox_override("normal",
                                      ui_kit::edged(DARK, ready ? CLAIM_RIM : BROWN_RIM, ready ? 3 : 2, 4));
    // The tile is dimmed but not disabled, so a tap on a locked reward still reaches claim and
    // shows the reason. An accepted reward is dimmed less, 0.75 against 0.6.
    if (!ready)
        tile->set_modulate(Color(1, 1, 1, accepted ? 0.75f : 0.6f));
    Button *placed = inner->add(std::move(tile));
    // The art is 60 wide in a tile of 72, which leaves 6 on each side for the rim.
    if (auto art = _icon(host, card_icon(category), TILE - 12)) {
        art->set_anchors_and_offsets_preset(LayoutPreset::Center);
        placed->add(std::move(art));
    }
    if (accepted)
        if (auto mark = _icon(host, CHECK_MARK, 28))
            placed->add(std::move(mark))->set_name("GiftClaimed");
    auto *words = inner->make_child<VBoxContainer>("GiftWords");
    words->set_h_size_flags(EXPAND_FILL);
    words->set_alignment(BoxAlign::Center);
    auto title = ui_kit::label(host, name, 18, ready || reached ? ui_kit::BONE : ui_kit::MUTED, 0);
    title->set_autowrap(TextWrap::Word);
    title->set_name("GiftName");
    words->add(std::move(title));
    auto copies = _text(host, fill("x%d", {count}), 22, ui_kit::GOLD);
    copies->set_auto_translate(AutoTranslate::Off);
    words->add(std::move(copies));
    if (ready) {
        auto button = widgets::small_button(host.kit(), "CLAIM", tap, true, 120, 52);
        button->set_name("GiftClaim_" + std::to_string(slot));
        button->set_v_size_flags(SizeFlags{Place::Center, false});
        inner->add(std::move(button));
    }
}

} // namespace

// Stops at the first category that is ready, so the talismans' preview is not fetched when a blade
// reward is waiting.
bool coffer_ready(GameState &game) {
    return std::any_of(std::begin(CATEGORIES), std::end(CATEGORIES),
                       [&game](std::string_view c) { return category_ready(game, c); });
}

// Adds nothing when there is no game or the coffer picture cannot be had. The readiness mark is
// set from one look at the previews while the button is built.
void _gift_button(ScreenHost &host, Control &picture) {
    GameState *game = host.session().game();
    if (!game || !shop_packs::picture(host, COFFER_ART))
        return;
    const bool ready = coffer_ready(*game);
    ScreenHost *h = &host;
    auto button = std::make_unique<Button>("ShopGiftBox");
    button_states::bare(*button);
    button->set_custom_minimum_size({GIFT_SIDE, GIFT_SIDE});
    button->tooltip = "Cindra's coffer";
    button->pressed.connect([h] { gift_box(*h); });
    if (auto face = shop_packs::_art(host, COFFER_ART, GIFT_SIDE)) {
        face->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // The face covers the whole button, so it must let the tap through to it.
        face->set_mouse_filter(MouseFilter::Ignore);
        button->add(std::move(face));
    }
    Button *placed = picture.add(std::move(button));
    // At the picture's lower right, a little inside its edges.
    placed->set_anchors({1, 1, 1, 1});
    // All four anchors sit on the picture's lower right corner, so these are distances from that
    // corner: -79.8 to 4.2 across and -81.28 to 2.72 down, which keeps the button 84 by 84.
    placed->set_offsets(
        {-0.95f * GIFT_SIDE, -0.92f * GIFT_SIDE - 4, 0.05f * GIFT_SIDE, 0.08f * GIFT_SIDE - 4});
    ui_kit::prop_affordance(*placed, ready, GIFT_SIDE);
}

// Opened by the coffer button, the tabs and claim. A message that is not empty is shown under the
// tabs.
void gift_box(ScreenHost &host, const std::string &message) {
    GameState *game = host.session().game();
    if (!game)
        return;
    State *shop = state_of(host);
    // A missing state or an unknown tab value falls back to blades, so the category is one of the
    // two known ids from here on.
    const std::string category = shop && shop->gift_tab == "accessory" ? "accessory" : "weapon";
    VBoxContainer *box = window_kit::window(host, "CINDRA'S COFFER", "ShopGiftBoxWindow");
    if (!box)
        return;
    box->add_theme_constant_override("separation", 8);
    // The height is set for the longer of the two tabs, so the window keeps its size when the tab
    // changes: with 8 and 6 rows both are laid out for 8. It starts at 1 so that empty previews
    // still give a height for one row.
    int64_t rows = 1;
    for (std::string_view c : CATEGORIES)
        rows = std::max<int64_t>(rows,
                                 int64_t(json::list(game->collection_milestone_preview(c), "rows").size()));
    window_kit::lock_size(host, gift_box_height(rows));
    auto *tabs = box->make_child<HBoxContainer>("GiftTabs");
    tabs->add_theme_constant_override("separation", 6);
    ScreenHost *h = &host;
    for (std::string_view c : CATEGORIES) {
        const std::string id(c);
        auto tab = widgets::small_button(
            host.kit(), c == "weapon" ? "Blades" : "Talismans",
            [h, id] {
                // The tab has to be stored before gift_box runs, because the new window reads its
                // category from there.
                if (State *s = state_of(*h))
                    s->gift_tab = id;
                gift_box(*h);
            },
            category == c, 0, 48);
        tab->set_name("GiftTab_" + id);
        tab->set_h_size_flags(EXPAND_FILL);
        tabs->add(std::move(tab));
    }
    if (!message.empty()) {
        auto note = ui_kit::label(host, message, 20, ui_kit::MUTED, 0);
        note->set_name("GiftMessage");
        note->set_autowrap(TextWrap::Word);
        note->set_horizontal_alignment(TextAlign::Center);
        note->set_h_size_flags(EXPAND_FILL);
        box->add(std::move(note));
    }
    const Dict preview = game->collection_milestone_preview(category);
    // A refused preview leaves the window with its tabs and message only, so the other tab can
    // still be chosen.
    if (!json::flag(preview, "ok"))
        return;
    const Dict &progress = json::rec(preview, "progress");
    auto *strip = box->make_child<HBoxContainer>("GiftLevelStrip");
    strip->set_alignment(BoxAlign::Center);
    strip->add_theme_constant_override("separation", 8);
    strip->add(_text(host, "Draw Lv.", 22, ui_kit::GOLD));
    const int64_t level = json::whole(progress, "internal_level");
    // The level is counted from zero inside and from one on screen: 0 is shown as 1.
    auto number = _text(host, std::to_string(level + 1), 22, WHITE);
    number->set_name("GiftLevel");
    number->set_auto_translate(AutoTranslate::Off);
    strip->add(std::move(number));
    const int64_t next = json::whole(progress, "next_total");
    // Without a next total there is no span to measure, so the strip shows the number alone.
    if (next > 0) {
        const std::vector<int64_t> starts = starts_of(progress);
        // The bar covers the current level only. With starts 0, 30 and 80, level 1 and a next
        // total of 80, the start is 30 and the size 50, so 12 draws within the level read "12 /
        // 50". A level outside the list starts from 0, and the size is held at 1 or more so the
        // bar is never given an empty span.
        const int64_t start = level >= 0 && size_t(level) < starts.size() ? starts[size_t(level)] : 0;
        const int64_t size = std::max<int64_t>(1, next - start);
        const int64_t within = json::whole(progress, "within_level");
        auto bar = window_kit::value_bar(
            host, double(within), double(size), window_kit::BAR_FILL,
            fill("%s / %s", {BigNumber::short_text(double(within)), BigNumber::short_text(double(size))}));
        bar->set_name("GiftLevelBar");
        bar->set_custom_minimum_size({220, 28});
        strip->add(std::move(bar));
    }
    const List &list = json::list(preview, "rows");
    const int64_t sequence = json::whole(preview, "sequence");
    const int64_t revision = json::whole(preview, "revision");
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object())
            continue;
        // The pointer looks into the preview's own list, which outlives the loop. A neighbour that
        // is not an object counts as none, and the lower segment then stays dark.
        const Dict *next_row =
            i + 1 < list.size() && list[i + 1].is_object() ? &list[i + 1].get_object() : nullptr;
        milestone_row(host, *box, category, list[i].get_object(), progress, i == 0, i + 1 == list.size(),
                      next_row, sequence, revision);
    }
}

} // namespace shop_page
