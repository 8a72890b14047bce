// The HUD refresh: the header blocks (the top bar), the battle page's readouts (the stage plate,
// the field gauges, the boss gauges with QUIT, the mana row and the skill slots) and the page
// signature, and the HUD lookups the frame loop shares with it.

#include "base/big_number.h"
#include "base/format.h"
#include "combat/element_affinity.h"
#include "engine/text_layout.h"
#include "engine/timer.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "equipment/best_gear.h"
#include "events/ad_attention.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "growth/drill_ledger.h"
#include "quests/wanted_hunts.h"
#include "screens/cloud/arena_ui.h"
#include "screens/growth/growth_panel.h"
#include "screens/shop/shop_packs.h"
#include "screens/trials/stage_efficiency_ui.h"
#include "shell/main_screen.h"
#include "shell/player_top_bar.h"
#include "shell/proto_perf_sampler.h"
#include "trials/dungeons.h"
#include "ui/ad_gold_hud.h"
#include "ui/hud_gate.h"
#include "ui/hud_gauges.h"
#include "ui/hud_glyphs.h"
#include "ui/liquid_orbs/liquid_resource_row.h"
#include "ui/proto_audio.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

// Without a clock this returns 0, so every age worked out from it is 0 and time alone doesn't
// expire a cached miss or end a wait.
double MainScreen::_hud_now_ms() const {
    return services_.clock ? services_.clock->monotonic_ms() : 0.0;
}

// Looks a Control up by name below root through a cache keyed by the root's id and the name, so
// repeated refreshes skip the tree walk. Hits and misses are both remembered. A null root gives
// null and leaves the cache untouched.
Control *MainScreen::_hud_find(Node *root, std::string_view name) {
    if (!root)
        return nullptr;
    const double now = _hud_now_ms();
    std::pair<uint64_t, std::string> key{root->id(), std::string(name)};
    // An entry is a hint, not an answer: each branch below has to confirm it, and an entry that
    // fails its check falls through to a new search that overwrites it.
    if (auto it = _hud_find_cache.find(key); it != _hud_find_cache.end()) {
        const HudFindEntry &e = it->second;
        // An empty reference means a remembered miss or a node freed since. The age counts from
        // the search that wrote the entry, so a node found long ago and freed just now is searched
        // for again at once, while a recent miss still answers null.
        Node *node = e.node.get();
        if (!node) {
            // A miss, or a node freed since: trusted only on this page and for a second.
            if (e.generation == _hud_find_generation && now - e.at_ms < HUD_MISS_MS)
                return nullptr;
        } else if (!e.node.queued_for_freeing() && e.node.inside_tree() && node->name() == name &&
                   root->is_ancestor_of(node)) {
            // The node must still be in the tree, under this root, with the same name and not
            // waiting to be freed. Otherwise a rebuilt page could be handed a control from the
            // page it replaced.
            return dynamic_cast<Control *>(node);
        }
    }
    // A node of that name which is not a Control casts to null and is stored as a miss, like a
    // name that was not found.
    auto *found = dynamic_cast<Control *>(root->find(name));
    _hud_find_cache[std::move(key)] = HudFindEntry{NodeRef(found), _hud_find_generation, now};
    return found;
}

// Compares the level and the ready state with those of the previous call, so calling it changes
// what the next call sees. It returns whether the flash is running, not whether it has just begun.
// The header calls it once per refresh; a second call in the same refresh would find no change and
// start nothing.
bool MainScreen::_level_flash_active(bool ready) {
    const int64_t level = game() ? json::whole(game()->state(), "level", 1) : 0;
    // While the remembered level is negative there is nothing to compare with, so that call just
    // records the values. Loading a level 12 save therefore does not flash; going from 12 to 13
    // does, and so does ready turning from false to true.
    const bool seen = _level_flash_seen_level >= 0;
    const bool trigger = seen && (level > _level_flash_seen_level || (ready && !_level_flash_seen_ready));
    _level_flash_seen_level = level;
    _level_flash_seen_ready = ready;
    const double now = _hud_now_ms();
    // A trigger during a running flash moves its end further out and adds another timer; each
    // timer frees itself when it fires.
    if (trigger) {
        _level_flash_until_ms = now + double(LEVEL_FLASH_MS);
        // The caption returns to the percentage once the flash is over, without waiting for a change.
        auto *timer = make_child<Timer>("LevelFlashTimer", 2.25, true);
        // The callback holds node references instead of this and the raw timer pointer, because
        // the screen or the timer may be gone by the time it fires. Both are looked up again
        // before use.
        NodeRef self(this);
        NodeRef ref(timer);
        timer->timeout.connect([self, ref] {
            auto *host = self.as<MainScreen>();
            if (host && host->game())
                host->_update_hud();
            if (Node *t = ref.get())
                t->queue_free();
        });
        timer->start();
    }
    return now < _level_flash_until_ms;
}

namespace {
// The gear page, where weapons are worn.
constexpr int HUD_REFRESH_ROUTE_GEAR = 1;
} // namespace

// Sets the dots on the navigation buttons and the tutorial_ok mark that tells whether a page is
// ready for its tutorial. It runs from every HUD refresh but works at most once in 1000 ms, so a
// dot can lag behind the state by up to a second.
void MainScreen::_refresh_nav_dots() {
    const double now = _hud_now_ms();
    if (now - _nav_dots_at < 1000.0)
        return;
    // Stamped before the checks, so the next second is counted from the start of this pass.
    _nav_dots_at = now;
    // A stage pack counts only where the packs tab's banner would show it: it needs a region.
    const bool shop = game() && ad_attention::shop(*game(), [this](const Dict &o) {
                          return !shop_packs::region_of(*this, o).empty();
                      });
    const bool ally = game() && ad_attention::ally(*game());
    const bool level = game() && growth_panel::level_ready(*game());
    // The tutorials that lead to a page wait until it holds what they name: a level to buy, a
    // stronger blade to wear.
    List stronger;
    // The suggestions are written into the list passed in. Without a game the list stays empty and
    // the gear page is not marked.
    if (game())
        best_gear::suggest_collection_weapon(*game(), best_gear::visual(*game()), stronger);
    for (Button *b : _nav) {
        if (!b)
            continue;
        // A button without a page_id reads as -1, which matches none of the named pages.
        const int64_t page = json::whole(b->get_meta("page_id", int64_t(-1)), -1);
        // Page 7 takes the shop state and ROUTE_HERO the level state; a dot on any other button
        // follows the ally state.
        if (auto *dot = dynamic_cast<CanvasItem *>(b->find_child("NavigationDot")))
            dot->set_visible(page == 7 ? shop : page == ROUTE_HERO ? level : ally);
        // ROUTE_HERO needs a level ready to buy and the gear page at least one stronger weapon;
        // the remaining pages get false.
        b->set_meta("tutorial_ok",
                    page == ROUTE_HERO ? level : page == HUD_REFRESH_ROUTE_GEAR && !stronger.empty());
    }
}

// The full refresh: orbs, dots, music, header, then the battle readouts. _hud_header and
// _refresh_battle_hud use the game without checking it, so the guard below must stay ahead of
// them.
void MainScreen::_update_hud() {
    // Called before the guard because the orbs also have to be switched off while play has not
    // started.
    _sync_resource_orbs();
    if (!_started || !game() || game()->state().empty()) {
        // Before play the readouts stay as they are; only the menu music is kept playing.
        if (audio)
            _update_hud_audio();
        return;
    }
    _refresh_nav_dots();
    _perf->lap("hud_dots_boss");
    if (audio)
        _update_hud_audio();
    _perf->lap("hud_audio");
    _hud_header(game()->state());
    _refresh_battle_hud();
}

void MainScreen::_sync_resource_orbs() {
    if (!_resource_orbs)
        return;
    // The active state is set before the game is checked, so the orbs stop behind a story or an
    // overlay, or while suspended, even when there is no state to show.
    _resource_orbs->set_active(_started && !_suspended && _story_active.empty() && !_overlay.get());
    GameState *g = game();
    if (!g || g->state().empty())
        return;
    const CombatState &c = g->combat();
    const Dict hero{
        {"hp", c.hero_hp}, {"max_hp", c.hero_max_hp}, {"max_mana", g->mana_max()}, {"shield", c.shield}};
    const bool low = json::flag(json::rec(g->state(), "settings"), "low_effects");
    _resource_orbs->set_resources(hero, c.focus, low, false);
}

// The music follows the stage's region (a generated region plays the loops of the one it is made
// from), the side mode, the menu and a living boss; a level gained is heard once.
void MainScreen::_update_hud_audio() {
    // The starting value serves when there is no game or database, and again when the region row
    // has no id.
    std::string region = "region_01";
    std::string boss;
    if (game() && db_) {
        const CombatState &c = game()->combat();
        // The stage is stored wider than the int the database takes, so it is clamped rather than
        // cut: a negative stage becomes 0.
        const int stage = int(std::clamp<int64_t>(c.stage, 0, INT32_MAX));
        const Dict row = db_->region_for_stage(stage);
        const std::string id = json::text(row, "id", region);
        // The template's id wins, then the region's own id, then region_01.
        region = json::text(row, "template_region_id", id);
        // A boss counts while the fight is running and it is alive: either a region boss, or an
        // enemy that is both terminal and a boss. A terminal enemy without the boss flag leaves
        // the tier empty, and so does a finished fight.
        const bool boss_alive = c.phase() == FightPhase::Fighting &&
                                std::any_of(c.enemies.begin(), c.enemies.end(), [](const Enemy &e) {
                                    return e.alive() && ((e.terminal && e.boss) || e.region_boss);
                                });
        if (boss_alive)
            boss = std::string(text_of(c.terminal_kind));
    }
    // audio is used without a check from here on; both calls in _update_hud test it first.
    audio->set_region(region);
    audio->set_context(_audio_context_key());
    audio->set_menu_active(!_started);
    audio->set_boss_tier(boss);
    // Outside play the level reads 0, and the test for a previous level above 0 keeps the first
    // refresh of a session silent. So 0 to 12 plays nothing, 12 to 13 plays the sound, and 12 to
    // 15 in one step plays it once.
    const int64_t level = game() && _started ? json::whole(game()->state(), "level") : 0;
    if (_hud_level > 0 && level > _hud_level)
        audio->play_sound("level_up");
    _hud_level = level;
}

// Health and mana follow the fight every frame. A gauge whose maximum the last refresh has not set
// yet waits for it; the panel gauge is only taken from the refresh's lookup, never searched.
void MainScreen::_sync_bars_fast() {
    if (!game())
        return;
    const CombatState &c = game()->combat();
    if (_header_health && _header_health->is_visible())
        _header_health->set_value(c.hero_hp);
    const double most = game()->mana_max();
    const double focus = std::clamp(c.focus, 0.0, most);
    // The exact comparison works because _hud_battle_gauges sets the range from the same
    // mana_max(). If the maximum grows from 100 to 120, the bar holds its old value until the next
    // refresh sets the new range, instead of showing a wrong share for a few frames.
    if (_battle_xp && _battle_xp->is_visible_in_tree() && _battle_xp->max_value() == most)
        _battle_xp->set_value(focus);
    if (!_panel_chrome)
        return;
    // Reads the cache directly because _hud_find would search the tree on a miss, which is too
    // much for every frame. The entry is written by _hud_panel_readouts, so the gauge starts to
    // follow after the first refresh that found it.
    const auto it =
        _hud_find_cache.find(std::pair<uint64_t, std::string>{_panel_chrome->id(), "PanelManaGauge"});
    if (it == _hud_find_cache.end())
        return;
    if (auto *bar = it->second.node.as<ProgressBar>(); bar && bar->is_visible_in_tree())
        bar->set_value(focus);
}

// What the current page shows, so the page is rebuilt only when it changed. The battle page does
// not show the level or the best stage.
std::string MainScreen::_page_signature() const {
    // An empty signature stands for no state; every signature built below contains at least one
    // separator, so the two cannot be confused.
    if (!game() || game()->state().empty())
        return {};
    const Dict &s = game()->state();
    if (_page_index == ROUTE_BATTLE && _expanded_panel_route < 0) {
        std::string slots;
        // Each slot adds its comma even when empty or not a string, so position counts: slots a,
        // empty, b give "a,,b," and moving b to the second place gives "a,b,,", a different
        // signature.
        for (const Value &v : json::list(s, "skill_slots"))
            slots += (v.is_string() ? std::string(v.get_string()) : std::string()) + ",";
        return json::text(s, "class_id") + "|" + json::text(s, "gender") + "|" + slots;
    }
    // Level and best stage are compared here, so on these pages gaining a level changes the
    // signature even if nothing else did.
    return std::to_string(json::whole(s, "level")) + "|" + std::to_string(json::whole(s, "highest_stage")) +
           "|" + json::text(s, "class_id") + "|" + json::text(s, "gender");
}

// A second lookup cache, keyed by a string the caller chooses. The root is not part of the key, so
// two places that search for the same name need different keys. A kept node is returned even when
// where is null.
Control *MainScreen::_hud_search(Node *where, std::string_view name, const std::string &key) {
    if (auto it = _hud_corner_cache.find(key); it != _hud_corner_cache.end()) {
        // A kept node must still bear the name it was found by.
        if (it->second.alive() && it->second.inside_tree() && it->second.get()->name() == name)
            return it->second.as<Control>();
        // The kept node was freed, left the tree or was renamed. Its entry is dropped so that the
        // search below can replace it.
        _hud_corner_cache.erase(it);
    }
    if (!where)
        return nullptr;
    const double now = services_.clock ? services_.clock->monotonic_ms() : 0.0;
    if (auto miss = _hud_misses.find(key); miss != _hud_misses.end()) {
        // A miss is repeated for 250 ms before the tree is walked again, which limits a missing
        // control to about four searches a second however often it is asked for.
        if (now - miss->second < 250.0)
            return nullptr;
        _hud_misses.erase(miss);
    }
    auto *found = dynamic_cast<Control *>(where->find(name));
    if (found)
        _hud_corner_cache[key] = NodeRef(found);
    else
        _hud_misses[key] = now;
    return found;
}

namespace {

// Translates through the control's own UI context and returns the text unchanged when the control,
// its context or the translations are missing, so callers may pass a null control.
std::string shown(const Control *c, const std::string &text) {
    UiContext *u = c ? c->ui() : nullptr;
    TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->tr(text) : text;
}

// The locale is part of the level label's fit key: the same level can need another width in
// another language. Without translations it is empty.
std::string locale_of(const Control *c) {
    UiContext *u = c ? c->ui() : nullptr;
    TranslationService *tr = u ? u->translations() : nullptr;
    return tr ? tr->locale() : std::string();
}

// Stage rows are asked for from 1 upward, so stage 0 or a negative one reads as stage 1 and a huge
// one stops at the int limit.
int stage_row(int64_t stage) {
    return int(std::clamp<int64_t>(stage, 1, INT32_MAX));
}

// Rounds down so the caption does not promise mana that is not there yet: 49.9 reads 49. NaN and
// infinity become 0 before the conversion to a whole number.
int64_t floor_whole(double v) {
    return json::saturate_int64(std::floor(std::isfinite(v) ? v : 0.0));
}

// The Roman numeral of a hunt's quest index; past X (a newer or damaged save) the plain number.
std::string quest_numeral(int64_t index) {
    // The index counts from 0, so the plain number adds one: index 12 reads "13".
    if (index >= 0 && index < int64_t(wanted_hunts::ROMAN.size()))
        return std::string(wanted_hunts::ROMAN[size_t(index)]);
    return std::to_string(index + 1);
}

} // namespace

// The player header: name, level, health and experience, the top bar and the wallets.
void MainScreen::_hud_header(const Dict &state) {
    // The reference is taken without a check; _update_hud has already made sure that a game with a
    // state exists.
    GameState &g = *game();
    const CombatState &c = g.combat();
    const int64_t level = json::whole(state, "level", 1);
    const Dict &profile = json::rec(state, "player_profile");
    const std::string nickname = json::text(profile, "nickname");
    std::string name = nickname;
    if (_header_name) {
        if (name.empty())
            name = shown(_header_name, "Choose name");
        // A nickname is the player's own text and must not be run through the translations; the
        // prompt for an empty one has been translated above, so automatic translation is off for
        // both.
        _header_name->set_auto_translate(AutoTranslate::Off);
        _header_name->set_text(name);
        ui_kit::as_name(*_header_name);
    }

    if (_header_level) {
        Label &label = *_header_level;
        const std::string number = level >= 10000 ? BigNumber::grouped(double(level)) : std::to_string(level);
        const std::string key = std::to_string(level) + "|" + locale_of(&label);
        const std::string text = fill("Lv. %s", {number});
        // The key lives on the label: a change of the portrait's frame clears it to fit again.
        if (key != json::text(label.meta(), player_top_bar::FIT_KEY) || label.text().empty()) {
            // Fitting measures the text several times, so it runs when the level, the locale or
            // the cleared key asks for it and not on every refresh.
            const FontRef font = label.theme_font();
            std::string chosen = text;
            // Before layout the width is 0 and nothing can be measured. The text is still set but
            // the key is not stored, so the next refresh tries the fit again.
            if (label.size().x > 0 && font) {
                label.set_meta(player_top_bar::FIT_KEY, Value(key));
                const StyleBoxRef box = label.theme_stylebox("normal");
                const float room = label.size().x - (box ? box->minimum_size().x : 0.0f);
                // Measures the text as it will be drawn, translated and in capitals where the
                // label asks for them; the raw string could be narrower and then overflow.
                auto as_shown = [&](const std::string &t) {
                    std::string out = shown(&label, t);
                    if (label.uppercase())
                        out = upper_case(out);
                    return out;
                };
                // First the "Lv." prefix is dropped if the text is too wide at 16 px, then the
                // size goes down a pixel at a time to 11. With 60 px of room, "Lv. 12,345" at 80
                // px becomes "12,345"; if that still takes 64 px the font shrinks. At 11 px the
                // text stays even if it is too wide.
                int px = 16;
                if (font->string_width(as_shown(chosen), px) > room)
                    chosen = number;
                while (px > 11 && font->string_width(as_shown(chosen), px) > room)
                    --px;
                label.add_theme_font_size_override("font_size", px);
                const float w = font->string_width(as_shown(chosen), px);
                // Finds where the left edge of the centred text would fall, measured from 2 px
                // inside the header. With the label at x 10, 40 px of room and text 50 px wide,
                // the edge is at 5; a header at x 10 gives 5 - 12 = -7, so the text is aligned
                // right and spills less over the left rim. Without that header above it, the text
                // stays centred.
                float lip = 0.0f;
                for (Node *up = label.parent(); up; up = up->parent())
                    if (up->name() == "CompactPlayerHeader") {
                        if (auto *header = dynamic_cast<Control *>(up))
                            lip = (label.global_position().x + (room - w) / 2) -
                                  (header->global_position().x + 2);
                        break;
                    }
                label.set_horizontal_alignment(lip < 0 ? TextAlign::Right : TextAlign::Center);
            }
            label.set_text(chosen);
        }
    }

    if (_header_health) {
        // The maximum is kept at 1 or more so the bar has a real range even before the hero has
        // health.
        _header_health->set_range(0, std::max(1.0, c.hero_max_hp));
        _header_health->set_value(c.hero_hp);
        _header_health->set_visible(_expanded_panel_route == _page_index);
        _header_health->tooltip =
            fill("Health %s/%s", {BigNumber::short_text(c.hero_hp), BigNumber::short_text(c.hero_max_hp)});
        _header_health->accessible_name = _header_health->tooltip;
    }

    const double xp = json::num(state, "xp", 0.0);
    // Costs are indexed from 0, so level 1 reads entry 0. Without game data the cost is 0, which
    // the caption further down shows as 0.00%.
    const double cost = g.data() ? catalogue_stage_curve::level_cost(catalogue_stage_curve::curve(*g.data()),
                                                                     std::max<int64_t>(0, level - 1))
                                 : 0.0;
    const std::string described =
        fill("Lv. %d · %s/%s XP", {level, BigNumber::short_text(xp), BigNumber::short_text(cost)});
    if (_header_name)
        _header_name->tooltip = described;
    _perf->lap("hud_header");

    if (_top_bar)
        _top_bar->refresh(state);
    _perf->lap("hud_top_bar");

    // Uses the shown name, which may be the translated prompt, so a screen reader hears the same
    // words that are on the label.
    if (_header_name)
        _header_name->accessible_name = name + " · " + described;

    const double most = std::max(0.0, cost);
    // Experience beyond the cost is held at the cost: 250 of 200 fills the bar and reads 100.00%,
    // while the tooltip still gives the true 250. At the level limit ready stays false however
    // much has been gathered.
    const double have = std::clamp(xp, 0.0, most);
    const bool ready = xp >= most && level < growth_rules::LIMIT;
    // Called even when the caption is missing, because it also records the level for the next
    // comparison.
    const bool flash = _level_flash_active(ready);
    if (_header_xp) {
        _header_xp->set_range(0, most);
        _header_xp->set_value(have);
        _header_xp->tooltip = described;
        _header_xp->accessible_name = described;
    }
    if (_header_xp_percentage) {
        Label &caption = *_header_xp_percentage;
        caption.set_text(flash ? std::string("LEVEL UP!")
                               : fill("%.2f%%", {100.0 * have / std::max(1.0, most)}));
        caption.accessible_name = described;
        // The label is shrunk to its new text before it is centred; the position depends on the
        // size, so the two steps cannot be swapped.
        caption.set_size(caption.combined_minimum_size());
        if (auto *holder = dynamic_cast<Control *>(caption.parent()))
            caption.set_position((holder->size() - caption.size()) / 2);
    }

    // Wallets.
    const double gold = json::num(state, "gold", 0.0);
    const Dict &wallets = json::rec(state, "wallets");
    const double diamonds = json::num(wallets, "diamond", 0.0);
    if (_gold) {
        _gold->set_text(BigNumber::short_text(gold));
        _gold->tooltip = "Gold: " + BigNumber::short_text(gold);
        _gold->accessible_name = _gold->tooltip;
    }
    if (_iron) {
        // This label carries the diamond balance, whatever its member name suggests.
        _iron->set_text(_number(diamonds));
        _iron->tooltip = "Diamonds: " + _number(diamonds);
        _iron->accessible_name = _iron->tooltip;
    }
    if (auto *jade = dynamic_cast<Label *>(host_mark(player_top_bar::HEADER_JADE)))
        jade->set_text(_number(json::num(wallets, "hollow_jade", 0.0)));
    for (AdGoldHud *hud : {_ad_gold_hud, _panel_gold_hud})
        if (hud)
            hud->sync(_wallet_number(gold));

    // The retry of a victory whose save failed.
    if (_reward_retry_button &&
        _reward_retry_button->is_visible() != (c.phase() == FightPhase::RewardPending)) {
        // Runs on a change of visibility alone, so the battle page is fitted again when the button
        // appears or goes and not on every refresh.
        _reward_retry_button->set_visible(c.phase() == FightPhase::RewardPending);
        _schedule_battle_fit();
    }
    _perf->lap("hud_wallets");
}

// Area A, stage S and region R of the fight in progress.
void MainScreen::_hud_stage_captions(std::string &area, std::string &stage_line, std::string &region) {
    // Fills all three strings. The field values come first, and a dungeon or trial then replaces
    // what it has its own words for, so a missing definition leaves the field text standing.
    const CombatState &c = game()->combat();
    const StageRecord row = db_ ? db_->stage(stage_row(c.stage)) : StageRecord();
    region = db_ ? db_->region_name(stage_row(c.stage)) : std::string();
    if (region.empty())
        region = "The Broken Belfry";
    // The area falls back to the region name when the stage row has no name of its own.
    area = json::text(*row, "name_en", region);
    stage_line = fill("STAGE %d", {c.stage});
    if (c.mode == FightMode::Dungeon) {
        const DungeonRun &run = c.dungeon;
        const DungeonKind kind = run.kind;
        const dungeons::Dungeon *def = dungeons::find(*game(), run.id);
        if (def)
            area = def->name;
        // The default for a dungeon. Crystal extends it, as in "DEPTH 3 · WAVE 2/5", while world
        // bosses, hunts and drills replace it below.
        stage_line = fill("DEPTH %d", {run.level.value_or(1)});
        if (kind == DungeonKind::Crystal) {
            stage_line += fill(" · WAVE %d/%d", {run.wave.value_or(0), def && def->waves ? *def->waves : 0});
        } else if (kind == DungeonKind::WorldBoss) {
            if (db_) {
                const Dict &boss = json::rec(db_->bosses, run.world_boss_id);
                area = json::text(boss, "name_en", area);
            }
            stage_line = run.guild ? "GUILD BOSS" : "WORLD BOSS";
        } else if (kind == DungeonKind::Wanted) {
            const Dict hunt = wanted_hunts::region(*game(), run.region);
            area = json::text(hunt, "name", area);
            // While the hunt's boss is up there is no wave to count, so the step reads BOSS;
            // otherwise it shows the wave, out of 5 when the run does not say how many.
            const std::string step = run.boss_up
                                         ? std::string("BOSS")
                                         : fill("WAVE %d/%d", {run.wave.value_or(0), run.waves.value_or(5)});
            stage_line = fill("WANTED %s · %s", {quest_numeral(run.quest), step});
        } else if (kind == DungeonKind::Drill) {
            const double points = double(drill_ledger::sp_of(*game(), run.damage));
            const double goal = double(drill_ledger::ladder_of(game()->data().get()).sp_goal);
            stage_line = fill("SP %s / %s", {_number(points), _number(goal)});
        }
    } else if (c.mode == FightMode::Trial) {
        if (!c.trial.boss_name.empty())
            area = c.trial.boss_name;
        stage_line = fill("TRIAL · %s", {upper_case(c.trial.name)});
    }
}

// The arena strip above panel pages: its boss gauges, QUIT and mana row.
void MainScreen::_hud_panel_readouts(const Dict &field) {
    GameState &g = *game();
    const CombatState &c = g.combat();
    auto *gauges = dynamic_cast<EncounterGauges *>(_hud_find(_context_arena, "PanelEncounterGauges"));
    if (gauges) {
        // Hidden first and shown again when there is a target, so a fight that ended leaves no old
        // gauges on the strip. When the expanded panel is the current page itself, no target is
        // asked for.
        gauges->set_visible(false);
        std::optional<FightTarget> target;
        if (_expanded_panel_route != _page_index)
            target = _fight_target(field);
        if (target) {
            gauges->set_visible(true);
            const int64_t left = _boss_time_remaining();
            // The floor of 1 under the maximum avoids a division by zero, and the clamp keeps
            // overkill or excess health within the bar.
            gauges->health_ratio = std::clamp(target->hp / std::max(1.0, target->max_hp), 0.0, 1.0);
            // Whole seconds here; the battle page's bar runs smoothly.
            gauges->time_ratio =
                std::clamp(double(left) / std::max(0.01, g.stage_boss_time_limit()), 0.0, 1.0);
            gauges->time_caption = fill(shown(gauges, "%d s"), {left});
            gauges->health_caption = !target->caption.empty() ? target->caption
                                                              : BigNumber::short_text(target->hp) + " / " +
                                                                    BigNumber::short_text(target->max_hp);
            gauges->tooltip = target->name + " · " + std::to_string(left) + " s";
            gauges->accessible_name = gauges->tooltip;
            _center_gauge_row(gauges, _hud_find(_context_arena, "PanelQuitEncounter"), _context_arena);
            gauges->queue_redraw();
        }
    }
    if (auto *quit = dynamic_cast<Button *>(_hud_find(_context_arena, "PanelQuitEncounter"))) {
        // QUIT follows the gauges, so it must be set after them. It is disabled in every phase but
        // Fighting, which is stricter than the battle page's own button.
        quit->set_visible(gauges && gauges->is_visible());
        quit->set_disabled(c.phase() != FightPhase::Fighting);
    }
    // These lookups also fill the cache entry that _sync_bars_fast reads between refreshes. Gauge
    // and caption are updated as a pair: if either is missing, neither is touched.
    auto *gauge = dynamic_cast<ProgressBar *>(_hud_find(_panel_chrome, "PanelManaGauge"));
    auto *value = dynamic_cast<Label *>(_hud_find(_panel_chrome, "PanelManaValue"));
    if (gauge && value) {
        const double most = g.mana_max();
        const double focus = std::clamp(c.focus, 0.0, most);
        gauge->set_range(0, most);
        gauge->set_value(focus);
        // The caption and the spoken text use whole mana, while the bar keeps the fraction and so
        // moves smoothly.
        const int64_t whole = floor_whole(focus);
        _fit_mana_caption(*value, "MP " + std::to_string(whole));
        const std::string said = fill("Mana: %s / %s", {_focus_number(double(whole)), _focus_number(most)});
        gauge->accessible_name = said;
        gauge->tooltip = said;
        value->accessible_name = said;
    }
    _perf->lap("hud_gauges");
}

void MainScreen::_refresh_battle_hud() {
    GameState &g = *game();
    const CombatState &c = g.combat();
    std::string area, stage_line, region;
    _hud_stage_captions(area, stage_line, region);
    _perf->lap("hud_stage_text");

    // Taken once and handed to both sets of gauges, so the strip and the battle page describe the
    // same moment.
    const Dict field = g.field_cycle_snapshot();
    _hud_panel_readouts(field);

    // Field progress on the battle page and on the arena strip.
    const int64_t target = std::max<int64_t>(1, json::whole(field, "target"));
    const int64_t kills = json::whole(field, "kills");
    // Either place may hold either bar, so both names are tried in both, and whatever is absent is
    // skipped. The values are set even while the bar is hidden outside field mode.
    for (Control *where : {_context_arena, _battle_space}) {
        if (!where)
            continue;
        for (const char *name : {"FieldProgress", "PanelFieldProgress"}) {
            auto *bar = dynamic_cast<ProgressBar *>(where->find_child(name));
            if (!bar)
                continue;
            bar->set_range(0, double(target));
            bar->set_value(double(kills));
            bar->set_visible(json::text(field, "mode") == "field");
            bar->accessible_name = fill("Field progress: %d / %d kills toward next chest", {kills, target});
            bar->tooltip =
                fill("Field cycle · %d / %d kills\nResets after the chest. Does not unlock the boss.",
                     {kills, target});
            if (auto *clock = dynamic_cast<Label *>(bar->find_child("FieldCycleClock")))
                clock->set_text(
                    fill("%d/%d · %s", {kills, target, stage_efficiency_ui::clock(c.field_elapsed)}));
        }
    }

    // A special fight hides the plate buttons; QUIT leaves it.
    const bool in_dungeon = c.mode == FightMode::Dungeon;
    const bool in_fight = hud_gate::special_fight(this);
    _hud_was_in_fight = in_fight;
    for (const char *name : {"StageMapButton", "PanelStageMapButton"})
        if (auto *b = dynamic_cast<Button *>(_hud_find(this, name))) {
            _dungeon_hide(*b, in_fight);
            // The map stays enabled in the field and in a dungeon; in any other mode it is
            // disabled and faded to 40%.
            b->set_disabled(c.mode != FightMode::Field && !in_dungeon);
            b->set_modulate(Color(1, 1, 1, b->disabled() ? 0.4f : 1.0f));
        }
    const bool boss_ready = g.boss_challenge_ready();
    for (const char *name : {"StageBossButton", "PanelStageBossButton"})
        if (auto *b = dynamic_cast<Button *>(_hud_find(this, name))) {
            _dungeon_hide(*b, in_fight);
            _dungeon_exit_for(*b, false);
            b->set_disabled(!boss_ready);
            // Inside a dungeon the button keeps its full opacity even though it may be disabled.
            b->set_modulate(Color(1, 1, 1, b->disabled() && !in_dungeon ? 0.4f : 1.0f));
            b->tooltip = "Challenge this stage's guardian. Field chest progress is independent.";
        }
    _perf->lap("hud_buttons");

    // The description names the stage the fight stands on, even when a dungeon or trial has
    // replaced the area shown on the plate.
    const StageRecord row = db_ ? db_->stage(stage_row(c.stage)) : StageRecord();
    const std::string description =
        stage_line + " · " + region + " · " + shown(_stage_title, json::text(*row, "name_en"));

    // The arena strip's caption over panel pages.
    if (auto *caption = dynamic_cast<Label *>(_hud_find(_context_arena, "PanelStageCaption"))) {
        _fit_stage_caption(*caption, area);
        caption->tooltip = description;
        caption->accessible_name = description;
    }
    // The number is fitted again when its text changes; an equal text skips the measuring.
    if (auto *number = dynamic_cast<Label *>(_hud_find(_context_arena, "PanelStageNumber"));
        number && number->text() != stage_line) {
        number->set_text(stage_line);
        _fit_stage_number(*number);
    }

    // The battle gauges, mana row and auto-cast toggle are refreshed from inside this block too,
    // so a page without a stage title does not update them here.
    if (_stage_title) {
        if (_stage_number && _stage_number->text() != stage_line) {
            _stage_number->set_text(stage_line);
            _fit_stage_number(*_stage_number);
        }
        if (_stage_title->text() != area)
            _fit_stage_caption(*_stage_title, area);
        _stage_title->accessible_name = description;
        const std::string detail = c.phase() == FightPhase::RewardPending
                                       ? std::string("Victory awaiting save · keep the game open")
                                       : _encounter_detail(c.stage);
        std::string cast;
        // A cast is described while the fight is in its terminal phase and the telegraph is
        // active. Either part may be empty and then gets a general phrase, so the line has no
        // gaps.
        if (c.encounter_phase() == EncounterPhase::Terminal && c.boss_telegraph.active) {
            const std::string name =
                !c.boss_telegraph.label.empty() ? c.boss_telegraph.label : std::string("Incoming attack");
            const std::string hint = c.boss_telegraph.counter_hint.empty() ? std::string("Time your skills")
                                                                           : c.boss_telegraph.counter_hint;
            cast = fill("CAST · %s · %s", {name, hint});
        }
        _stage_title->set_visible(true);
        if (_stage_detail) {
            _stage_detail->set_text(detail);
            // The detail and cast labels receive their text but stay hidden; the player reads both
            // in the title's tooltip, put together below.
            _stage_detail->set_visible(false);
        }
        if (_stage_cast) {
            _stage_cast->set_text(cast);
            _stage_cast->set_visible(false);
        }
        std::string tip = shown(_stage_title, detail);
        if (!cast.empty())
            tip += " · " + shown(_stage_title, cast);
        _stage_title->tooltip = description + "\n" + tip;
        _hud_battle_gauges(field);
        if (auto *map = _hud_find(_page, "StageMapButton"))
            map->tooltip = shown(map, _stage_title->text()) + "\n" + shown(map, detail) +
                           (cast.empty() ? std::string() : "\n" + shown(map, cast));
    }
    arena_ui::sync_hud(*this);
    _perf->lap("hud_stage_title");
    _perf->lap("hud_orbs");
    _refresh_skill_slots();
    _perf->lap("hud_skill_buttons");
}

// The battle page's boss gauges, auto-cast toggle and mana row.
void MainScreen::_hud_battle_gauges(const Dict &field) {
    GameState &g = *game();
    const CombatState &c = g.combat();
    const bool in_dungeon = c.mode == FightMode::Dungeon;
    if (_encounter_gauges) {
        const std::optional<FightTarget> boss = _fight_target(field);
        _encounter_gauges->set_visible(boss.has_value());
        if (_encounter_quit) {
            _encounter_quit->set_visible(boss.has_value());
            // Quitting is blocked while a victory waits for its save.
            _encounter_quit->set_disabled(c.phase() == FightPhase::RewardPending);
        }
        if (boss) {
            EncounterGauges &gauges = *_encounter_gauges;
            const double limit = g.stage_boss_time_limit();
            const int64_t left = _boss_time_remaining();
            // Taken from the elapsed time rather than the whole seconds, so the bar glides: 12 s
            // into a limit of 30 gives 18 / 30 = 0.6. The caption still counts in whole seconds.
            gauges.time_ratio = std::clamp((limit - c.terminal_elapsed) / std::max(0.01, limit), 0.0, 1.0);
            gauges.health_ratio = std::clamp(boss->hp / std::max(1.0, boss->max_hp), 0.0, 1.0);
            gauges.time_caption = fill(shown(&gauges, "%d s"), {left});
            // Reset on each pass, because a world boss sets the layer and hides the skull on this
            // same control; without the reset the next ordinary boss would keep both.
            gauges.health_layer = -1;
            gauges.layer_caption.clear();
            auto *skull = dynamic_cast<Control *>(gauges.find_child("EncounterHealthSymbol"));
            if (skull)
                skull->set_visible(true);
            gauges.health_caption = !boss->caption.empty() ? boss->caption
                                                           : BigNumber::short_text(boss->hp) + " / " +
                                                                 BigNumber::short_text(boss->max_hp);
            // The count is one more than the stored lines, so 2 lines read "×3". A world boss
            // replaces the whole caption below, this suffix included.
            if (in_dungeon && c.dungeon.lines)
                gauges.health_caption += fill(" ×%d", {*c.dungeon.lines + 1});
            if (in_dungeon && c.dungeon.kind == DungeonKind::WorldBoss) {
                // The bars left exclude the one being emptied: 3 bars give layer 3 and the caption
                // "×4". A negative count is treated as 0 and reads "×1".
                const int64_t bars = std::max<int64_t>(0, c.dungeon.bars);
                gauges.health_layer = int(std::min<int64_t>(bars, INT32_MAX));
                gauges.layer_caption = fill("×%d", {bars + 1});
                if (skull)
                    skull->set_visible(false);
                // With several bars the maximum says little about the one on screen, so just the
                // current health is written.
                gauges.health_caption = BigNumber::short_text(boss->hp);
            }
            const std::string who = !boss->name.empty() ? boss->name : std::string("Boss");
            const std::string threat = !c.boss_telegraph.active ? std::string("No incoming cast")
                                                                : (c.boss_telegraph.counter_hint.empty()
                                                                       ? std::string("Incoming attack")
                                                                       : c.boss_telegraph.counter_hint);
            gauges.tooltip = fill(
                "%s · %s / %s Health · %d s remaining · %s",
                {who, BigNumber::short_text(boss->hp), BigNumber::short_text(boss->max_hp), left, threat});
            gauges.accessible_name = gauges.tooltip;
            if (db())
                gauges.set_boss_element(*db(), Value(element_affinity::defender_element(*db(), *boss)));
            _center_gauge_row(&gauges, _encounter_quit, _battle_space);
            gauges.queue_redraw();
        }
    }

    const bool auto_on = json::flag(g.state(), "auto_skills");
    if (_battle_auto) {
        _battle_auto->tooltip = auto_on ? "Auto-cast enabled" : "Auto-cast disabled";
        _battle_auto->accessible_name = _battle_auto->tooltip;
        // On and off are told apart by the text and icon colour, so any earlier tint on the whole
        // button is cleared.
        _battle_auto->set_modulate(WHITE);
        const Color tone = auto_on ? ui_kit::BONE : ui_kit::MUTED;
        _battle_auto->add_theme_color_override("font_color", tone);
        _battle_auto->add_theme_color_override("icon_normal_color", tone);
    }
    const double mana = g.mana_max();
    const double focus = std::clamp(c.focus, 0.0, mana);
    // Filled in by the mana label's branch and reused for the bar; without that label the bar's
    // tooltip and spoken name become empty.
    std::string said;
    if (_battle_level) {
        _fit_mana_caption(*_battle_level, fill("MP %d", {floor_whole(focus)}));
        char exact[64];
        // The spoken value keeps the exact mana at up to six digits, where the caption rounds
        // down: 49.9 is shown as "MP 49" but said as 49.9. A value that is not finite is said as
        // 0.
        std::snprintf(exact, sizeof exact, "%.6g", std::isfinite(c.focus) ? c.focus : 0.0);
        said = fill("Mana: %s / %s", {std::string(exact), _focus_number(mana)});
        _battle_level->accessible_name = said;
    }
    if (_battle_xp) {
        // Sets the maximum that _sync_bars_fast compares with before it moves this bar between
        // refreshes.
        _battle_xp->set_range(0, mana);
        _battle_xp->set_value(focus);
        _battle_xp->tooltip = said;
        _battle_xp->accessible_name = said;
    }
    if (_timed_status)
        _timed_status->set_text("");
}

// Works out for each slot whether it can be tapped, what its caption says and how it is veiled.
// The passive case overrides the earlier results, so it has to follow the general rules.
void MainScreen::_refresh_skill_slots() {
    GameState &g = *game();
    const CombatState &c = g.combat();
    const List &slots = json::list(g.state(), "skill_slots");
    const int64_t capacity = g.active_skill_capacity();
    const bool in_combat = g.is_in_combat();
    const bool travel = c.encounter_phase() == EncounterPhase::Travel;
    const bool pending = !_pending_skill_assignment.empty();
    // Stops at the shorter of the two lists, so a button without a label is left alone.
    for (size_t i = 0; i < _skill_buttons.size() && i < _skill_labels.size(); ++i) {
        Button *button = _skill_buttons[i];
        Label *label = _skill_labels[i];
        if (!button || !label)
            continue;
        // A slot missing from the save, or one that does not hold a string, is treated as empty.
        const std::string id =
            i < slots.size() && slots[i].is_string() ? std::string(slots[i].get_string()) : std::string();
        const bool locked = int64_t(i) >= capacity;
        const double cd = id.empty() ? 0.0 : json::num(c.skills_cooldown, id, 0.0);
        const bool ready = !id.empty() && g.skill_is_ready(id);
        const double cost = id.empty() ? 0.0 : g.skill_cost(id);
        // The first locked slot stays tappable: with capacity 3, index 3 is enabled and index 4 is
        // not. An unlocked slot is disabled when its skill cannot be cast now, but while a skill
        // waits to be placed every unlocked slot must accept the tap. Empty slots stay open for
        // choosing.
        bool disabled = (locked && int64_t(i) != capacity) ||
                        (!locked && !pending && !id.empty() &&
                         (!in_combat || travel || !ready || cd > 0.0 || c.focus < cost));
        const bool charge = !locked && !id.empty() && g.is_charge_skill(id);
        // The first case that holds wins: the unlock requirement, the time left, the mana cost,
        // then the prompt of an empty slot.
        std::string detail = locked        ? g.active_slot_requirement(int64_t(i))
                             : cd > 0.0    ? fill("%.1f s", {cd})
                             : !id.empty() ? fill("%.0f Mana", {cost})
                                           : std::string("Choose skill");
        // Charge skills are counted in strikes, so this replaces the cooldown or cost chosen
        // above.
        if (charge)
            detail = ready ? std::string("READY")
                           : fill("%d/%d", {g.skill_charge(id), g.skill_required_strikes(id)});
        std::string description;
        if (locked)
            description = g.active_slot_requirement(int64_t(i));
        else if (id.empty())
            description = "Choose an available skill";
        else if (charge)
            description = fill("%s · %.0f Mana · %d/%d strikes",
                               {g.skill_name(id), cost, g.skill_charge(id), g.skill_required_strikes(id)});
        else
            description =
                fill("%s · %.0f Mana · %.1f s cooldown", {g.skill_name(id), cost, g.skill_cooldown(id)});
        // A running cooldown is named before missing mana, and the two are not shown together.
        if (cd > 0.0)
            description += fill(" · %.1f s remaining", {cd});
        else if (!id.empty() && c.focus < cost)
            description += " · Insufficient Mana";
        const bool passive = !id.empty() && g.is_passive_skill(id);
        if (passive) {
            // A passive is not cast, so the checks on combat, cooldown and mana are dropped and
            // only the lock counts.
            disabled = locked;
            detail = "PASSIVE";
            description = g.skill_name(id) + " · Passive while equipped";
        }
        // A passive slot works by being equipped; a tap on it only places a waiting skill.
        button->set_mouse_filter(passive && !pending ? MouseFilter::Ignore : MouseFilter::Stop);
        // True when the walk to the next group is all that prevents the cast. The button stays
        // disabled then, but it is not dimmed, so the row does not turn grey between groups.
        const bool moving_ready =
            !locked && !id.empty() && in_combat && travel && ready && cd <= 0.0 && c.focus >= cost;
        const bool dim = disabled && !moving_ready;
        if (moving_ready)
            description += " · Moving to next group";
        label->set_text(detail);
        button->set_disabled(disabled);
        button->tooltip = description;
        button->accessible_description = description;
        button->accessible_name = !id.empty() ? fill("Slot %d: %s", {int64_t(i + 1), g.skill_name(id)})
                                  : locked    ? std::string("Locked")
                                              : std::string("Choose an available skill");
        const bool duel_locked = !locked && !id.empty() && g.duel_skill_locked(id);
        auto *badge = dynamic_cast<Control *>(button->find_child("DuelLockBadge"));
        // The badge is made when a slot first needs it and then kept; later refreshes just show or
        // hide it.
        if (!badge && duel_locked) {
            constexpr std::string_view LOCK = "assets/presentation/ui/icons_px/glyph_lock.png";
            std::unique_ptr<Control> made =
                widgets::hud_picture(kit(), LOCK)
                    ? widgets::hud_glyph(kit(), LOCK, 32)
                    : std::make_unique<DrawnGlyph>("DuelLockBadge", DrawnGlyph::Kind::Padlock, ui_kit::BONE);
            // The name is what find_child looks for above. Without it each refresh of a locked
            // slot would add another badge.
            made->set_name("DuelLockBadge");
            made->set_anchors_preset(LayoutPreset::Center);
            // Offsets of 16 on each side of the centre anchor give a badge of 32 by 32.
            made->set_offsets(Sides(-16, -16, 16, 16));
            made->set_z_index(2);
            made->set_mouse_filter(MouseFilter::Ignore);
            // The plain pointer is taken before ownership moves to the button; made is empty after
            // the add_child below.
            badge = made.get();
            button->add_child(std::move(made));
        }
        if (badge)
            badge->set_visible(duel_locked);
        if (auto *icon = dynamic_cast<CanvasItem *>(_hud_find(button, "EquippedSkillIcon")))
            icon->set_modulate(dim ? Color(0.78f, 0.8f, 0.84f) : WHITE);
        if (auto *veil = dynamic_cast<SkillCooldownVeil *>(button->find_child("CooldownVeil"))) {
            veil->unavailable = dim;
            const bool charged = !locked && !id.empty() && g.is_charge_skill(id);
            // -1 means there is no count to draw: the skill is ready or does not charge by
            // strikes.
            veil->charge_count =
                charged && !ready ? int(std::clamp<int64_t>(g.skill_charge(id), 0, INT32_MAX)) : -1;
            veil->charge_needed =
                charged ? int(std::clamp<int64_t>(g.skill_required_strikes(id), 0, INT32_MAX)) : 0;
            veil->remaining_seconds = cd;
            // The ratio is the part still covered. A charge skill with 3 of 12 strikes gives 1 -
            // 0.25 = 0.75, and a ready one gives 0. Other skills use time: 2 s left of an 8 s
            // cooldown gives 0.25. The lower bounds of 1 and 0.01 keep a zero requirement or
            // cooldown from dividing by zero.
            if (charged)
                veil->remaining_ratio =
                    veil->charge_count < 0
                        ? 0.0
                        : std::clamp(1.0 - double(veil->charge_count) / std::max(1, veil->charge_needed), 0.0,
                                     1.0);
            else
                veil->remaining_ratio =
                    id.empty() ? 0.0 : std::clamp(cd / std::max(0.01, g.skill_cooldown(id)), 0.0, 1.0);
            veil->queue_redraw();
        }
    }
}
