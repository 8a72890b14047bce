/*
 * Holds the pieces the mantle windows share: tiles, the copies column, effect values, the opening
 * of a window and the help page. Builders that return a unique_ptr leave it to the caller to
 * attach the result, while effect_line adds itself to the parent it is given. Window code first
 * asks playing for a usable game and stops on null, then asks open_window for a box, which can be
 * null as well. The help page also leads to the daily mantle window and shows its state on that
 * button.
 */
#include "screens/mantles/seal_mantles_parts.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/seal_mantles_ui.h"
#include "ui/help_sheet.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/letter_plate.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace seal_mantles_parts {

namespace wk = window_kit;
namespace ui = seal_mantles_ui;

// A session can have a game whose state is still empty; that counts as not playing, so the windows
// that use this check do not open on it.
GameState *playing(ScreenHost &host) {
    GameState *game = host.session().game();
    return game && !game->state().empty() ? game : nullptr;
}

// Gives 0 when the game has no content data, so callers need no check of their own.
int64_t published(const GameState &game) {
    return game.data() ? game.data()->max_stage() : 0;
}

VBoxContainer *open_window(ScreenHost &host, const std::string &title, const std::string &name) {
    VBoxContainer *box = wk::window(host, title, name);
    if (box)
        box->add_theme_constant_override("separation", wk::LIST_GAP);
    return box;
}

// Either sign is enough: a mantle whose copies were all used up still counts if it is marked
// discovered, and one with copies counts without the mark.
bool found(const Dict &row) {
    return json::flag(row, "discovered") || json::whole(row, "copies") > 0;
}

std::unique_ptr<PanelContainer> portrait_tile(ScreenHost &host, const GameState &game, const Dict &row,
                                              float px, Color rim, const std::string &name) {
    const std::string id = json::text(row, "id");
    // A path in the row wins; a row that carries none has its portrait looked up by id.
    std::string path = json::text(row, "portrait_path");
    if (path.empty())
        path = seal_mantles::portrait(game, id);
    auto tile =
        letter_plate::tile(host, path, json::text(row, "name"), px, fill("G%d", {json::whole(row, "grade")}));
    tile->set_name(name);
    tile->add_theme_stylebox_override("panel", wk::_cell_style(wk::TILE_FILL, rim, 3));
    wk::corner_badge(host, *tile, fill("+%d", {json::whole(row, "enhancement_level")}));
    // Colours are multiplied by 0.45 while alpha stays 1, so a mantle that was not found looks
    // dark but not see-through.
    if (!found(row))
        tile->set_modulate(Color(0.45f, 0.45f, 0.45f, 1));
    return tile;
}

std::unique_ptr<PanelContainer> lock_tile(ScreenHost &host, float px, const std::string &name,
                                          const std::string &badge) {
    auto tile = wk::icon_tile(host, wk::Icon(std::string(wk::LOCK_ICON)), wk::TILE_RIM, px, badge);
    tile->set_name(name);
    return tile;
}

std::unique_ptr<VBoxContainer> copies_column(ScreenHost &host, const GameState &game, const Dict &row,
                                             float px, Color rim) {
    auto column = std::make_unique<VBoxContainer>("MantleCopies");
    column->set_mouse_filter(MouseFilter::Ignore);
    column->add_theme_constant_override("separation", 4);
    auto tile = portrait_tile(host, game, row, px, rim, "MantleTile");
    const std::string id = json::text(row, "id");
    const Dict &sub = json::rec(game.state(), seal_mantles::KEY);
    // The lock mark needs both a found mantle and the lock flag, the same rule the kept strip in
    // batch uses.
    if (found(row) && json::flag(game.part<SealMantles>().copy_protection(sub, id), "locked")) {
        auto mark = wk::glyph(wk::Glyph::Lock, 28, wk::GLOW_GOLD);
        mark->set_name("MantleLockMark");
        tile->add_child(std::move(mark));
    }
    column->add_child(std::move(tile));
    const int64_t copies = json::whole(row, "copies");
    // Only the bar is capped, not its text. With a cost of 5, 12 copies fill the bar and read 12 /
    // 5, so the player still sees the surplus.
    auto bar = wk::value_bar(host, double(std::min<int64_t>(copies, seal_mantles::COMBINE_COST)),
                             double(seal_mantles::COMBINE_COST), COPY_BAR,
                             fill("%d / %d", {copies, seal_mantles::COMBINE_COST}));
    bar->set_name("MantleCopyBar");
    bar->set_custom_minimum_size({px, 24});
    column->add_child(std::move(bar));
    return column;
}

void effect_line(ScreenHost &host, Control &parent, const std::string &caption, double attack, double health,
                 const std::string &name) {
    auto *column = parent.make_child<VBoxContainer>(name);
    column->set_mouse_filter(MouseFilter::Ignore);
    auto title = ui_kit::label(host, caption, ui_kit::FONT_SMALL, ui_kit::GOLD);
    title->set_name("EffectCaption");
    column->add_child(std::move(title));
    auto *line = column->make_child<HBoxContainer>("EffectValues");
    line->set_mouse_filter(MouseFilter::Ignore);
    line->add_theme_constant_override("separation", 6);
    const struct {
        const char *icon, *tip, *node;
        double value;
    } stats[] = {{ui::ATTACK_ICON, "Attack", "EffectAttack", attack},
                 {ui::HEALTH_ICON, "Health", "EffectHealth", health}};
    for (const auto &s : stats) {
        auto art = wk::_art(wk::Icon(s.icon), ui::STAT_ICON);
        // The icon must take the mouse for its tooltip, as the containers around it ignore it.
        art->set_mouse_filter(MouseFilter::Stop);
        wk::tip(*art, wk::Icon(s.icon), s.tip);
        line->add_child(std::move(art));
        auto value = ui_kit::plain_label(host, wk::fmt_pct(s.value, true), ui_kit::FONT_BODY, ui_kit::BONE);
        value->set_name(s.node);
        line->add_child(std::move(value));
    }
}

void help_button(ScreenHost &host) {
    ScreenHost *h = &host;
    help_sheet::header_button(host, "SealMantlesHelp", [h] { help(*h); });
}

void help(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const SealMantles &mantles = game->part<SealMantles>();
    const Dict &content = mantles.content();
    const seal_mantles::Awakening &awake = mantles.awake_doc();
    // The owned factor is rounded, not cut, on its way to a whole percent: 0.29 times 100 comes
    // out just under 29 as a double, and a plain cast would give 28.
    const Dict args{{"level", json::whole(content, "unlock_level")},
                    {"stage", json::whole(content, "unlock_stage")},
                    {"cap", awake.base_cap},
                    {"per", awake.cap_per_awakening},
                    {"owned", int64_t(std::llround(awake.owned_factor * 100))}};
    ScreenHost *h = &host;
    VBoxContainer *box = help_sheet::open(host, ui::HELP_PAGE, args, [h] { ui::show(*h); });
    if (!box)
        return;
    const Dict d = mantles.daily_snapshot(game->state(), published(*game));
    // The button carries the daily state: CLAIM when it is ready, otherwise the count, such as
    // 2/3.
    const std::string state = json::flag(d, "claimable")
                                  ? std::string("CLAIM")
                                  : fill("%d/%d", {json::whole(d, "cycles"), json::whole(d, "target")});
    wk::footer_button(
        host, box, std::string("DAILY MANTLE") + "  ·  " + state, [h] { daily(*h); }, true,
        "SealMantlesHelpDaily");
}

} // namespace seal_mantles_parts
