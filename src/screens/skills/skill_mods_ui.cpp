/*
 * Builds the window that shows one skill's rolled options and lets the player lock rows or reroll
 * them. `show` rebuilds everything from the game state: identity line, option rows, prices, CHANGE
 * button and brands card. The buttons hold only the host, the skill id and small values; a press
 * looks the game up again, applies the change through `skill_mods`, and hands the result to
 * `mods_act`, which closes the window and opens it anew. No widget is updated in place, so
 * whatever a row displays is as old as the last `show`.
 */
#include "screens/skills/skill_mods_ui.h"

#include "base/big_number.h"
#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/text_layout.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/skills/skill_brands_ui.h"
#include "skills/skill_mods.h"
#include "skills/skill_rarity.h"
#include "ui/button_states.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/redesign_d_kit.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cctype>

namespace skill_mods_ui {

namespace {

constexpr float MODS_ART = 112;
constexpr float MODS_GEM = 40;
constexpr float MODS_LOCK = 36;
constexpr float MODS_CHIP_ICON = 36;
constexpr float MODS_DIM = 0.4f;
constexpr Color MODS_PLATE_DIM = Color::bytes(0x4a, 0x3a, 0x2c);

// Text that does not parse as a colour gives the fallback, so a bad tier colour still draws.
Color mods_hex(std::string_view hex, Color fallback) {
    return Color::from_hex(hex).value_or(fallback);
}

// Unpacks 0xRRGGBB: 0xe09a3c gives e0, 9a and 3c. The narrowing casts drop the higher bits, so a
// value in the top byte has no effect.
Color mods_rgb(uint32_t rgb) {
    return Color::bytes(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

// An id that may name a packaged file: letters, digits, "_" and "-" only.
bool mods_file_id(std::string_view id) {
    // Dots and slashes fail the test, so an id that passes stays a single file name part when it
    // is filled into GEM_PATH. The cast matters because `isalnum` is undefined for negative char
    // values.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// A tier gem: its picture when packaged, else a disc in the tier colour with a lighter shine.
class ModsGemPaint : public Control {
public:
    ModsGemPaint(TextureRef art, Color tone) : Control("ModsGem"), art_(std::move(art)), tone_(tone) {
        set_custom_minimum_size({MODS_GEM, MODS_GEM});
        set_mouse_filter(MouseFilter::Ignore);
        set_v_size_flags(SizeFlags{Place::Center, false});
    }
    // True when no picture was found and the gem is painted as a disc instead.
    bool drawn() const { return !art_; }

protected:
    // The drawing follows the size the container gives.
    void on_resized() override { queue_redraw(); }
    void draw(Canvas &canvas) override {
        const Vec2 s = size();
        if (art_) {
            canvas.draw_texture_rect(art_, Rect2{{0, 0}, s});
            return;
        }
        // At the minimum size of 40 the radius is 18, so the dark disc behind it, 2 wider, just
        // reaches the edge. The shine has radius 5.4 and sits 5.4 up and left of the centre.
        const float r = std::min(s.x, s.y) * 0.5f - 2;
        const Vec2 c = s * 0.5f;
        canvas.draw_circle(c, r + 2, Color(0, 0, 0, 0.6f));
        canvas.draw_circle(c, r, tone_);
        canvas.draw_circle(c - Vec2{r * 0.3f, r * 0.3f}, r * 0.3f, Color(1, 1, 1, 0.45f));
    }

private:
    TextureRef art_;
    Color tone_;
};

// Finishes a lock or reroll. The change has already been made when this runs, because the result
// is its argument. The message is shown without checking for success, and the window reopens
// either way, so its rows, prices and lock toggles match the state after the attempt.
void mods_act(ScreenHost &host, const std::string &id, const Dict &result) {
    host.modals()._close_modal();
    host.feedback()._toast_message(json::text(result, "message"));
    show(host, id);
}

// `dim` only picks the darker fill; the edge colour is the caller's. The caller still has to name
// the plate and add it to a parent.
std::unique_ptr<PanelContainer> mods_plate(Color edge, bool dim) {
    auto plate = std::make_unique<PanelContainer>();
    plate->add_theme_stylebox_override(
        "panel", ui_kit::flat(dim ? Color::bytes(0x1a, 0x14, 0x10) : window_kit::ROW_BG, edge, 2, 6));
    plate->set_h_size_flags(EXPAND_FILL);
    plate->set_custom_minimum_size({0, 64});
    return plate;
}

// The glyph ignores the mouse so that, inside a lock toggle, the press reaches the button around
// it.
std::unique_ptr<Control> mods_lock_glyph(Color color, float alpha) {
    auto lock = window_kit::glyph(window_kit::Glyph::Lock, MODS_LOCK, color);
    lock->set_modulate(Color(1, 1, 1, alpha));
    lock->set_mouse_filter(MouseFilter::Ignore);
    return lock;
}

// Fills the option's label with the formatted value. An option the content does not know uses its
// own id as the label. Options of an accuracy or dodge kind also get the gain worked out for this
// game in brackets, so their text depends on the current state as well as on the rolled value.
std::string mods_option_text(GameState &game, const skill_mods::Content &c, std::string_view option,
                             double value) {
    const skill_mods::Option *o = c.option(option);
    const std::string label = o ? o->label : std::string(option);
    std::string text = fill(label, {window_kit::fmt_num(value)});
    if (acc_dodge_pct::kind_of(option) != acc_dodge_pct::Kind::None) {
        const double gain = acc_dodge_pct::gain(option, value, -1.0, &game);
        text += " (" + acc_dodge_pct::pct_text(gain) + ")";
    }
    return text;
}

// Adds the picture, rarity chip and level. A skill without a row, or with a rarity that is not
// listed, gets the NO_RARITY_EDGE frame; the chip is left out whenever the rarity is not listed.
void mods_identity(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    GameState &game = *host.session().game();
    const catalogue_skill_runtime::Row *row = catalogue_skill_runtime::find(game, id);
    const std::string rarity = row ? row->rarity : std::string();
    const bool rated = skill_rarity::listed(rarity);
    auto *line = box.make_child<HBoxContainer>("SkillModsIdentity");
    line->add_theme_constant_override("separation", 14);
    auto *frame = line->make_child<PanelContainer>("SkillModsArtFrame");
    frame->add_theme_stylebox_override(
        "panel", ui_kit::flat(window_kit::TILE_FILL,
                              mods_rgb(rated ? skill_rarity::color(rarity) : NO_RARITY_EDGE), 3, 6));
    frame->set_mouse_filter(MouseFilter::Ignore);
    auto *art = frame->make_child<SkillIcon>("SkillModsArt");
    art->full_art = true;
    art->set_skill(id);
    art->set_presentation(host.session()._skill_presentation_element(id), rarity);
    art->set_custom_minimum_size({MODS_ART, MODS_ART});
    art->set_mouse_filter(MouseFilter::Ignore);
    art->set_meta(skills_density_layout::SKIP, Value(true));
    auto *info = line->make_child<VBoxContainer>("SkillModsInfo");
    info->set_h_size_flags(EXPAND_FILL);
    info->set_v_size_flags(SizeFlags{Place::Center, false});
    if (rated) {
        auto chip = window_kit::chip(host, std::string(skill_rarity::display(rarity)),
                                     mods_rgb(skill_rarity::color(rarity)));
        chip->set_name("SkillModsRarity");
        chip->set_h_size_flags(SizeFlags{Place::Begin, false});
        info->add_child(std::move(chip));
    }
    auto level = ui_kit::plain_label(host, fill("Lv.%d", {catalogue_skill_runtime::level(game, id)}),
                                     ui_kit::FONT_BODY, ui_kit::BONE);
    level->set_name("SkillModsLevel");
    info->add_child(std::move(level));
}

// Adds one plate for each entry of `row_unlock_levels`; rolled rows past the end of that list are
// not shown. A row with a roll is drawn as rolled without looking at the open count. With levels
// 1, 10 and 20, two rows open and one roll stored, row 0 shows its option, row 1 says "Refine to
// roll" and row 2 says "Opens at skill Lv. 20".
void mods_rows(ScreenHost &host, VBoxContainer &card, const std::string &id) {
    GameState &game = *host.session().game();
    const skill_mods::Content &c = skill_mods::content(game);
    const List &rows = skill_mods::refine_rows(game.state(), id);
    const int64_t open = skill_mods::rows_open(game, id);
    ScreenHost *h = &host;
    for (size_t i = 0; i < c.row_unlock_levels.size(); ++i) {
        const std::string n = std::to_string(i);
        // A missing entry and one that is not an object both count as not rolled.
        const Dict *rolled = i < rows.size() ? rows[i].if_object() : nullptr;
        const int64_t at = c.row_unlock_levels[i];
        if (rolled) {
            const std::string tier = json::text(*rolled, "tier");
            const TierLook look = tier_look(host, tier);
            const Color tone = mods_hex(look.color, WHITE);
            auto plate = mods_plate(tone, false);
            plate->set_name("ModsRow" + n);
            plate->set_meta("row_state", Value("rolled"));
            auto *line = plate->make_child<HBoxContainer>("ModsRowLine");
            line->add_theme_constant_override("separation", 10);
            // Stays empty when the tier id cannot be a file name, and ModsGemPaint then draws the
            // disc in the tier colour.
            TextureRef gem;
            if (mods_file_id(tier))
                gem = window_kit::_tex(host, window_kit::Icon(fill(GEM_PATH, {tier})));
            line->make_child<ModsGemPaint>(std::move(gem), tone);
            auto *texts = line->make_child<VBoxContainer>("ModsRowTexts");
            texts->set_h_size_flags(EXPAND_FILL);
            auto name = ui_kit::plain_label(host, upper_case(look.name), ui_kit::FONT_SMALL, tone);
            name->set_name("ModsRowTier");
            texts->add_child(std::move(name));
            auto text = window_kit::_row_label(host, mods_option_text(game, c, json::text(*rolled, "opt"),
                                                                      json::num(*rolled, "value", 0.0)));
            text->set_name("ModsRowText");
            text->set_auto_translate(AutoTranslate::Off);
            texts->add_child(std::move(text));
            const bool locked = json::flag(*rolled, "locked");
            auto toggle = std::make_unique<Button>("ModsLock" + n);
            button_states::bare(*toggle);
            toggle->set_meta("compact_marker", Value(true));
            toggle->set_custom_minimum_size({ui_kit::TOUCH, ui_kit::TOUCH});
            toggle->set_v_size_flags(SizeFlags{Place::Center, false});
            toggle->set_meta("locked", Value(locked));
            auto glyph = mods_lock_glyph(locked ? ui_kit::GOLD : ui_kit::MUTED, locked ? 1.0f : MODS_DIM);
            glyph->set_anchors_and_offsets_preset(LayoutPreset::Center);
            toggle->add_child(std::move(glyph));
            // The lambda runs long after the loop, so the index and the lock state are copied into
            // it. A press asks for the opposite of the state the row was built with; the rebuilt
            // window then carries a toggle with the new state.
            const int64_t index = int64_t(i);
            toggle->pressed.connect([h, id, index, locked] {
                GameState *g = h->session().game();
                if (g)
                    mods_act(*h, id, skill_mods::set_lock(*g, id, index, !locked));
            });
            line->add_child(std::move(toggle));
            card.add_child(std::move(plate));
            continue;
        }
        auto plate = mods_plate(MODS_PLATE_DIM, true);
        plate->set_name("ModsRow" + n);
        auto *line = plate->make_child<HBoxContainer>("ModsRowLine");
        line->add_theme_constant_override("separation", 10);
        line->add_child(mods_lock_glyph(ui_kit::MUTED, MODS_DIM));
        // `open` is a count and `i` starts at 0, so a count of 2 opens rows 0 and 1.
        const bool is_open = int64_t(i) < open;
        plate->set_meta("row_state", Value(is_open ? "open" : "closed"));
        auto hint = window_kit::_row_label(
            host, is_open ? std::string("Refine to roll") : fill("Opens at skill Lv. %d", {at}),
            ui_kit::FONT_SMALL, ui_kit::MUTED);
        hint->set_name("ModsRowHint");
        hint->set_h_size_flags(EXPAND_FILL);
        line->add_child(std::move(hint));
        if (!is_open) {
            auto badge = ui_kit::plain_label(host, fill("Lv.%d", {at}), ui_kit::FONT_SMALL, ui_kit::GOLD);
            badge->set_name("ModsRowBadge");
            line->add_child(std::move(badge));
        }
        card.add_child(std::move(plate));
    }
}

// Adds an icon with "have / need" beside it and returns the chip. Having exactly the price is
// enough; one less turns the amount red. The icon must stay the first child, because `mods_prices`
// finds it by position to attach its tip.
HBoxContainer *mods_chip(ScreenHost &host, HBoxContainer &line, const std::string &name,
                         std::unique_ptr<Control> icon, int64_t have, int64_t need) {
    auto *chip = line.make_child<HBoxContainer>(name);
    chip->add_theme_constant_override("separation", 6);
    chip->set_h_size_flags(EXPAND_FILL);
    chip->set_alignment(BoxAlign::Center);
    // Overrides whatever minimum size the icon came with, so both price icons take the same space.
    icon->set_custom_minimum_size({MODS_CHIP_ICON, MODS_CHIP_ICON});
    icon->set_meta(screen_pass::NO_TILE_BACKING, Value(true));
    icon->set_name("ModsChipIcon");
    chip->add_child(std::move(icon));
    const bool enough = have >= need;
    auto amount = ui_kit::plain_label(
        host, BigNumber::short_text(double(have)) + " / " + BigNumber::short_text(double(need)),
        ui_kit::FONT_BODY, enough ? ui_kit::BONE : ui_kit::RED);
    amount->set_name("ModsChipAmount");
    chip->add_child(std::move(amount));
    return chip;
}

// Shows the two costs of one reroll. Stones are counted for this skill, while sigils are one total
// for the game, and both prices are asked for by skill id. These are the same four numbers that
// `change_state` compares, so a red amount goes with a disabled CHANGE button.
void mods_prices(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    GameState &game = *host.session().game();
    auto *line = box.make_child<HBoxContainer>("ModsPrices");
    line->add_theme_constant_override("separation", 12);
    auto stone_icon = std::make_unique<SkillIcon>("ModsStoneIcon");
    stone_icon->set_skill(id);
    // The icon has to take the mouse itself for its tip to respond; the other pictures in this
    // window ignore it.
    stone_icon->set_mouse_filter(MouseFilter::Stop);
    HBoxContainer *stones = mods_chip(host, *line, "ModsPriceStones", std::move(stone_icon),
                                      skill_mods::stones(game.state(), id), skill_mods::stone_cost(game, id));
    window_kit::tip(*static_cast<Control *>(stones->child(0)), window_kit::Icon(), "Refinement Stones", "",
                    "refinement_stones");
    auto sigil_icon = window_kit::_art(window_kit::Icon(SIGIL_ICON), MODS_CHIP_ICON);
    sigil_icon->set_mouse_filter(MouseFilter::Stop);
    HBoxContainer *sigils = mods_chip(host, *line, "ModsPriceSigils", std::move(sigil_icon),
                                      skill_mods::sigils(game.state()), skill_mods::refine_cost(game, id));
    window_kit::tip(*static_cast<Control *>(sigils->child(0)), window_kit::Icon(SIGIL_ICON), "Oath Sigils");
}

// Adds the CHANGE button, with the reason below it when it is blocked. The state is judged once,
// while the window is built; a reroll reopens the window, which judges it again against what is
// left.
void mods_change(ScreenHost &host, VBoxContainer &box, const std::string &id) {
    const ChangeState state = change_state(host, id);
    ScreenHost *h = &host;
    auto change = widgets::small_button(
        host.kit(), "CHANGE",
        [h, id] {
            // The game is fetched at the press and not captured, so a session that has ended since
            // makes the press do nothing.
            if (GameState *g = h->session().game())
                mods_act(*h, id, skill_mods::refine(*g, id));
        },
        state.enabled, 0, ui_kit::CONTROL_LG);
    change->set_name("ModsChange");
    change->set_h_size_flags(SizeFlags{Place::Center, false});
    change->set_custom_minimum_size({window_kit::SINGLE_ACTION_MIN_W, ui_kit::CONTROL_LG});
    change->set_disabled(!state.enabled);
    if (!state.enabled) {
        // The button carries the same text as the visible hint, so the reason can also be read
        // from the button.
        change->set_meta("blocked_reason", Value(state.hint));
        auto hint = window_kit::_row_label(host, state.hint, ui_kit::FONT_SMALL, ui_kit::MUTED);
        hint->set_name("ModsChangeHint");
        hint->set_horizontal_alignment(TextAlign::Center);
        box.add_child(std::move(change));
        box.add_child(std::move(hint));
        return;
    }
    box.add_child(std::move(change));
}

} // namespace

// Falls back to "?" in white when there is no game or the tier is unknown. A known tier without a
// name shows its id, so a caller gets something to print in each case.
TierLook tier_look(const ScreenHost &host, std::string_view tier) {
    const GameState *game = host.session().game();
    const skill_mods::Tier *t = game ? skill_mods::content(*game).tier(tier) : nullptr;
    if (!t)
        return {"?", "ffffff"};
    return {t->name.empty() ? t->id : t->name, t->color};
}

// Tests sigils, then stones, then open rows, and reports only the first that falls short. With a
// price of 5, 3 sigils and too few stones, the hint is "Requires 5 Oath Sigils."; the stones are
// named once the sigils suffice. Without a game the answer is a default ChangeState.
ChangeState change_state(const ScreenHost &host, std::string_view id) {
    const GameState *game = host.session().game();
    if (!game)
        return {};
    const int64_t price = skill_mods::refine_cost(*game, id);
    const int64_t stone_price = skill_mods::stone_cost(*game, id);
    if (skill_mods::sigils(game->state()) < price)
        return {false, fill("Requires %d Oath Sigils.", {price})};
    if (skill_mods::stones(game->state(), id) < stone_price)
        return {false, fill("Requires %d Refinement Stones (Refinement Grounds).", {stone_price})};
    if (skill_mods::rows_open(*game, id) <= 0) {
        const std::vector<int64_t> &levels = skill_mods::content(*game).row_unlock_levels;
        // Names the level of the first row, or 1 when the content lists no levels, which keeps the
        // empty list from being indexed.
        return {false, fill("Reach skill level %d first.", {levels.empty() ? int64_t(1) : levels[0]})};
    }
    return {true, ""};
}

// Opens the window for one skill, and does nothing without a game, for an id the catalogue lacks,
// or when the host gives no box. Other functions here reopen the window by calling it again, so it
// must build everything from the current state and rely on nothing from the earlier window.
void show(ScreenHost &host, const std::string &id) {
    GameState *game = host.session().game();
    if (!game || !catalogue_skill_runtime::find(*game, id))
        return;
    VBoxContainer *box = host.modals()._modal(upper_case(game->skill_name(id)), true);
    if (!box)
        return;
    box->set_name(NAME);
    box->set_meta("own_controls", Value(true));
    box->add_theme_constant_override("separation", 10);
    ScreenHost *h = &host;
    // The callback owns a copy of the id, since it may run after this call's argument is gone.
    // Coming back from help builds the window again.
    help_sheet::button(host, *box, HELP_PAGE, [h, id] { show(*h, id); });
    mods_identity(host, *box, id);

    window_kit::section_header(*box, "OPTIONS");
    auto *card = box->make_child<VBoxContainer>("OptionsCard");
    card->add_theme_constant_override("separation", 6);
    // A skill that cannot be refined ends here with its identity and one line of text: no rows,
    // prices, CHANGE button or brands card, and no deferred skinning.
    if (!skill_mods::refinable(*game, id)) {
        auto only = window_kit::_row_label(host, "Only attack skills carry options.", ui_kit::FONT_BODY,
                                           ui_kit::MUTED);
        only->set_name("ModsOnlyAttack");
        card->add_child(std::move(only));
        return;
    }
    mods_rows(host, *card, id);
    mods_prices(host, *box, id);
    mods_change(host, *box, id);
    skill_brands_ui::card(host, *box, id, [h, id] { show(*h, id); });
    redesign_d_kit::skin_deferred(*box, false, {"SkillModsArtFrame"});
}

// Opens the window on a skill picked from the catalogue, for callers with no skill in mind. When
// none can be refined, nothing opens.
void show_sample(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return;
    const std::string id =
        sample_skill(*game, [game](std::string_view s) { return skill_mods::refinable(*game, s); });
    if (!id.empty())
        show(host, id);
}

// Walks the catalogue in order and returns the first fitting skill that has an entry in
// `skill_ranks`; failing that, the first that fits at all, or an empty string. If b and c fit and
// only c has an entry, the answer is c; with no entries it is b. The entry's value is not looked
// at, only its presence.
std::string sample_skill(const GameState &game, const std::function<bool(std::string_view)> &fits) {
    const Dict &ranks = json::rec(game.state(), "skill_ranks");
    std::string first;
    for (const catalogue_skill_runtime::Row &row : catalogue_skill_runtime::catalogue(game).rows) {
        if (!fits(row.id))
            continue;
        if (ranks.contains(row.id))
            return row.id;
        if (first.empty())
            first = row.id;
    }
    return first;
}

} // namespace skill_mods_ui
