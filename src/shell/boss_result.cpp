// The boss result screen: a lost boss fight opens the defeat panel, the first clear of a region boss
// opens the reward sheet with its story passage and the offer to double the reward, any other first
// clear only toasts. Also the doubled-reward offer of result sheets and the body change window.

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "base/log.h"
#include "cloud/game_analytics.h"
#include "cloud/play_review.h"
#include "cloud/plugin.h"
#include "cloud/social_rules.h"
#include "combat/element_affinity.h"
#include "engine/containers.h"
#include "engine/translation.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/combat/defeat_panel.h"
#include "shell/atlas_main.h"
#include "shell/main_screen.h"
#include "shop/ad_bonus.h"
#include "shop/ad_service.h"
#include "shop/offers.h"
#include "story/story_passages.h"
#include "ui/element_matchup_ui.h"
#include "ui/encounter_presentation.h"
#include "ui/hud_gate.h"
#include "ui/reward_reveal.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char *PLAY_BADGE = "assets/presentation/ui/ad_gold/ad_play_badge.png";
constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
constexpr const char *BELL_SCENE = "scene_bell_victory";
// Used twice below: it stands in for a missing terminal_kind and it gates the bell passage, so
// changing it moves both.
constexpr int64_t REGION_STAGE = 20;

// Monotonic time, so changes to the wall clock do not shift it: 12500 ms gives 12.5. Without a
// clock service the answer is 0.
double now_seconds(const MainScreen &host) {
    const Clock *clock = host.services().clock;
    return clock ? double(clock->monotonic_ms()) / 1000.0 : 0.0;
}

} // namespace

// Sorts a finished fight in a fixed order: postpone it if it cannot be shown now, then loss,
// repeated win, first clear of an ordinary boss, and last the region boss with its sheet. An empty
// record, or a call before the screen has started or has a game, is dropped and not queued.
void MainScreen::_show_boss_result(const Dict &record) {
    if (record.empty() || !_started || !game())
        return;
    // A loss met on another page waits for the fight: the panel never opens under a tap meant
    // for the page in use.
    const bool away = !json::flag(record, "success") && _page_index != ROUTE_BATTLE;
    // Only a loss waits for the battle page; a win is held back just by an open overlay.
    if (overlay() || away) {
        NodeRef self(this);
        // The closure owns a copy of the record and a node reference instead of a bare pointer,
        // because it may run after this call's data or the screen itself is gone. It enters from
        // the top, so every condition is tested again and the result may be postponed once more.
        auto again = [self, record] {
            if (auto *host = self.as<MainScreen>())
                host->_show_boss_result(record);
        };
        // A loss that is both away from the battle page and under an overlay goes to the page
        // queue, since that is tested first.
        if (away)
            _deferred_results.push_back(std::move(again));
        else
            _defer_result(std::move(again));
        return;
    }
    log_line::info("BOSS_RESULT", "stage " + std::to_string(json::whole(record, "stage")) +
                                      (json::flag(record, "success") ? " won" : " lost"));
    // The automatic retry took the loss or the win in when the result arrived.
    if (!json::flag(record, "success")) {
        defeat_panel::open(*this, record);
        return;
    }
    // Runs before the first-clear test, so a repeated win resets the attempt flag and the page
    // signature too. A loss has already returned and leaves both untouched here.
    _auto_boss_attempt = false;
    clear_page_signature();
    // A record without the flag counts as a first clear.
    if (!json::flag(record, "first_clear", true))
        return;

    const int64_t stage = json::whole(record, "stage");
    std::string kind = json::text(record, "terminal_kind");
    // Without a terminal_kind the stage number decides: stage 20 is taken for a region boss, 19 or
    // 40 for an ordinary one.
    if (kind.empty())
        kind = stage == REGION_STAGE ? "region_boss" : "boss";
    std::string name = json::text(record, "terminal_name");
    // The name falls back in steps: the record, the boss table through boss_id, then "Champion"
    // below. The later steps rely on it never being empty.
    if (name.empty() && db_) {
        const std::string boss_id = json::text(record, "boss_id", "boss_01");
        name = json::text(json::rec(db_->bosses, boss_id), "name_en");
    }
    if (name.empty())
        name = "Champion";

    if (kind != "region_boss") {
        if (overlay() || hud_gate::screen_layer_open(this))
            return;
        // Ordinary wins are announced only when nothing else claims the screen. These early
        // returns drop the toast for good, unlike the postponing above.
        if (hud_gate::special_fight(this) && game()->combat().mode != FightMode::Boss)
            return;
        if (_encounter && (_encounter->state == PresentationState::Victory ||
                           _encounter->state == PresentationState::ClearResult))
            return;
        _toast_message(fill(ui_kit::tr_text(*this, "%s defeated"), {name}));
        _toast_is_flavor = true;
        return;
    }

    if (auto *review = tree()->service<play_review::Prompt>())
        review->note("region_boss");
    // Stays empty unless the bell scene is reserved below; the sheet then closes with nothing
    // following it.
    std::function<void()> after;
    const story_passages::Passage *passage = db_ ? story_passages::passages(*db_).find(BELL_SCENE) : nullptr;
    if (stage == REGION_STAGE && passage) {
        // The reservation decides whether the passage is shown: if it is refused, `after` stays
        // empty and the player gets the reward sheet alone.
        const Dict reserved =
            game()->reserve_story_scene(BELL_SCENE, Dict{{"kind", "victory"}, {"result", record}});
        if (json::flag(reserved, "reserved")) {
            // The scene is finished right away, before the sheet is even presented; from here on
            // the passage lives only in the `after` closure.
            game()->finish_story_scene(BELL_SCENE, "completed");
            NodeRef self(this);
            // Copied, so the closure does not depend on the passage table when the sheet is closed
            // later.
            const std::vector<story_passages::Line> lines = passage->lines;
            after = [self, name, lines] {
                auto *host = self.as<MainScreen>();
                if (!host)
                    return;
                VBoxContainer *box = host->_modal(ascii_case::upper(name), true);
                if (!box)
                    return;
                box->set_name("BossPassage");
                for (const story_passages::Line &line : lines)
                    host->_add_passage_text(*box, line.speaker, line.text);
            };
        }
    }

    ResultSheet sheet;
    sheet.outcome = "clear";
    sheet.name = "region_win";
    sheet.rewards = reward_reveal::rows_from_wallet(
        Dict{{"gold", json::num(record, "gold")}, {"xp", double(json::whole(record, "xp"))}});
    const std::string region = json::text(record, "unlocked_region_id");
    // The badge shows the newly opened region. If no region was unlocked, or its name is missing
    // from the record, the boss name takes its place.
    sheet.badge = region.empty() ? name : json::text(record, "unlocked_region_name", name);
    sheet.on_close = after;
    // Has to come before present(), which takes the sheet by move. `after` is handed over a second
    // time because the bonus button needs it when the sheet has already gone.
    _attach_x2(sheet, "boss",
               Dict{{"gold", json::num(record, "gold")},
                    {"xp", json::whole(record, "xp")},
                    {"scroll_applied", json::flag(record, "scroll_applied")}},
               after);
    reward_reveal::present(*this, std::move(sheet));
}

// Adds the doubling button to a sheet not yet presented. When doubling is not available the sheet
// is left as it was, without a bonus.
void MainScreen::_attach_x2(ResultSheet &sheet, std::string_view kind, const Dict &paid,
                            std::function<void()> after) {
    if (!game() || game()->state().empty() || !ad_bonus::x2_available(*game(), kind, paid))
        return;
    // Counted when the offer is attached, whether or not the player presses the button.
    game()->analytics().ad_offer("result_x2", offers::ad_free(*game()), now_seconds(*this));
    ResultSheet::Bonus bonus;
    bonus.text = ad_bonus::x2_caption(*game(), kind, paid);
    bonus.icon = PLAY_BADGE;
    NodeRef self(this);
    // The button may be pressed long after this call returns, so the closure owns its data: `kind`
    // arrives as a view and is turned into a string, and `paid` is copied.
    bonus.call = [self, kind = std::string(kind), paid, after] {
        auto *host = self.as<MainScreen>();
        if (!host || !host->game())
            return;
        // The sheet closes first and its closing opens the story passage before the advert; a sheet
        // already gone leaves `after` to run here.
        if (RewardRevealSheet *reveal = reward_reveal::sheet(*host); reveal && reveal->showing())
            reveal->_confirm();
        else if (after)
            after();
        // The claim is made inside this callback and not at the button press. The screen may be
        // gone by the time the callback runs, so it is looked up afresh instead of reusing `host`.
        ad_service::show_at(*host, "result_x2", [self, kind, paid] {
            auto *late = self.as<MainScreen>();
            if (!late || !late->game())
                return;
            const Dict claim = ad_bonus::x2_claim(*late->game(), kind, paid);
            // The HUD is refreshed after the claim and before its outcome is examined, so it
            // happens for a refused claim too.
            late->_update_hud();
            const List rows = json::list(claim, "rows");
            // Both conditions are needed: a claim that is ok but has no rows would open an empty
            // sheet, so it falls through to the message.
            if (json::flag(claim, "ok") && !rows.empty()) {
                // This sheet carries no bonus, so a doubled reward cannot be offered for doubling
                // again, and no on_close, because the first sheet has already dealt with the
                // passage.
                reward_reveal::present(*late, ResultSheet{.outcome = "victory",
                                                          .name = "x2",
                                                          .rewards = rows,
                                                          .badge = "x2",
                                                          .sub = {},
                                                          .shortcuts = false,
                                                          .on_close = {},
                                                          .bonus = std::nullopt});
            } else {
                late->_toast_message(json::text(claim, "message", "The reward could not be saved."));
            }
        });
    };
    sheet.bonus = std::move(bonus);
}

void MainScreen::_open_character_section(int section) {
    // The tab changes only on an AtlasMain; any other screen just navigates. The signature is
    // cleared only when the requested section differs from the current one.
    if (auto *atlas = dynamic_cast<AtlasMain *>(this); atlas && atlas->_character_tab != section) {
        // Out-of-range sections land on the nearest tab: 7 becomes 2 and -1 becomes 0.
        atlas->_character_tab = std::clamp(section, 0, 2);
        clear_page_signature();
    }
    _navigate(5);
}

// Tests every ordered pair of elements and lists those where the attacker is strong, so each
// direction is judged by itself. Without content the element list is empty, the loops do not run
// and the window holds only its button; that is also why `*content` can be dereferenced inside
// them.
void MainScreen::_show_attribute_info() {
    VBoxContainer *box = _modal("Attribute Info", true);
    if (!box)
        return;
    box->set_name("AttributeInfo");
    const ContentDB *content = db();
    const std::vector<std::string> elements =
        content ? element_affinity::elements(*content) : std::vector<std::string>{};
    for (const std::string &attacker : elements)
        for (const std::string &defender : elements) {
            if (element_affinity::relation(*content, Value(attacker), Value(defender)) != "strong")
                continue;
            auto *row = box->make_child<HBoxContainer>("AttributeRow_" + attacker + "_" + defender);
            row->add_theme_constant_override("separation", 8);
            row->add(element_matchup_ui::badge(attacker, 26));
            auto line = ui_kit::label(*this,
                                      fill(ui_kit::tr_text(*this, "%s is strong against %s"),
                                           {ui_kit::tr_text(*this, ascii_case::upper(attacker)),
                                            ui_kit::tr_text(*this, ascii_case::upper(defender))}),
                                      ui_kit::FONT_BODY, ui_kit::BONE);
            // The sentence is already translated and filled in, so the label must not look it up a
            // second time.
            line->set_auto_translate(AutoTranslate::Off);
            line->set_h_size_flags(EXPAND_FILL);
            row->add(std::move(line));
            row->add(element_matchup_ui::badge(defender, 26));
            auto factor = ui_kit::label(*this,
                                        "×" + element_matchup_ui::number(element_affinity::multiplier(
                                                  *content, Value(attacker), Value(defender))),
                                        ui_kit::FONT_BODY, ui_kit::GOLD);
            factor->set_name("AttributeFactor");
            factor->set_auto_translate(AutoTranslate::Off);
            row->add(std::move(factor));
        }
    box->add(widgets::small_button(
        kit(), "BACK", [this] { _close_modal(); }, false, 140, 56));
}

// Adds one line of a passage. A line without a speaker gets only its text, with no empty label
// above it.
void MainScreen::_add_passage_text(Control &box, const std::string &speaker, const std::string &text) {
    if (!speaker.empty()) {
        auto who = ui_kit::label(*this, speaker, ui_kit::FONT_SMALL, ui_kit::GOLD);
        who->set_name("PassageSpeaker");
        box.add(std::move(who));
    }
    auto words = ui_kit::label(*this, text, ui_kit::FONT_BODY, ui_kit::BONE);
    words->set_name("PassageText");
    words->set_autowrap(TextWrap::Word);
    box.add(std::move(words));
}

// Opens the confirmation window; the change itself happens only in the confirm button. Asking for
// the body already in use, or failing to get a window, returns without calling `after`.
void MainScreen::_change_gender(const std::string &id, std::function<void()> after) {
    if (!game() || game()->state().empty() || json::text(game()->state(), "gender") == id)
        return;
    VBoxContainer *box = _modal("CHANGE BODY", true);
    if (!box)
        return;
    box->set_name("GenderChangeConfirm");
    box->set_meta("own_controls", true);
    // Any id other than "female" shows the second name.
    auto body = ui_kit::label(*this, id == "female" ? "Ira" : "Arel", 28, ui_kit::GOLD);
    body->set_name("GenderChangeName");
    body->set_horizontal_alignment(TextAlign::Center);
    ui_kit::as_name(*body);
    box->add(std::move(body));

    auto *row = box->make_child<HBoxContainer>("GenderChangeRow");
    row->set_alignment(BoxAlign::Center);
    row->add_theme_constant_override("separation", 12);
    auto *chip = row->make_child<HBoxContainer>("GenderChangeCost");
    chip->set_mouse_filter(MouseFilter::Ignore);
    auto *art = chip->make_child<TextureRect>("GenderChangeCostArt");
    art->set_custom_minimum_size({40, 40});
    art->set_ignore_texture_size(true);
    art->set_stretch_mode(StretchMode::KeepAspectCentered);
    art->set_texture(widgets::hud_picture(kit(), DIAMOND_ICON));
    auto cost = ui_kit::label(*this, BigNumber::short_text(double(social_rules::GENDER_CHANGE_COST)),
                              ui_kit::FONT_BODY, ui_kit::BONE);
    cost->set_name("GenderChangeCostValue");
    cost->set_auto_translate(AutoTranslate::Off);
    chip->add(std::move(cost));

    // Both buttons share this one callback, and whichever is pressed runs it. It is tested before
    // the call because invoking an empty std::function throws.
    auto done = std::make_shared<std::function<void()>>(std::move(after));
    auto confirm = widgets::small_button(
        kit(), "CONFIRM",
        [this, id, done] {
            // The order matters: the window closes first, then the change is made, then the page
            // is rebuilt from the changed state, and `after` runs last on the rebuilt page. The
            // value returned by _perform is not used, so the rebuild and `after` follow either
            // way.
            _close_modal();
            // The rebuilt page shows the new body.
            _perform([this, id] { return game()->set_gender(id); }, ResultShown::OnWindow);
            _rebuild_page();
            if (*done)
                (*done)();
        },
        true, 180, 56);
    confirm->set_name("GenderChangeConfirmButton");
    const int64_t diamonds = json::whole(json::rec(game()->state(), "wallets"), "diamond");
    // Holding exactly the price is enough. The balance is read once, when the window is built, and
    // the button does not follow later changes.
    confirm->set_disabled(diamonds < social_rules::GENDER_CHANGE_COST);
    row->add(std::move(confirm));
    // Cancelling runs `after` as well, so the caller carries on whichever button was chosen; only
    // the change and the page rebuild are skipped.
    auto cancel = widgets::small_button(
        kit(), "CANCEL",
        [this, done] {
            _close_modal();
            if (*done)
                (*done)();
        },
        false, 140, 56);
    cancel->set_name("GenderChangeCancel");
    row->add(std::move(cancel));
}
