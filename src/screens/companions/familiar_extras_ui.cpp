/*
 * Builds the four windows of the wraithkin extras (kinship, ossuary, crypt and covens) from the
 * game state as it stands when they open. Each starts with extras_window, which opens the shared
 * frame or returns null, and then fills the returned box from top to bottom. Nothing here updates
 * a window in place: the crypt and coven buttons act on the game through familiar_extras and then
 * call their own window function again, so the new state shows. The kinship and ossuary windows
 * have no actions of their own.
 */
#include "screens/companions/familiar_extras_ui.h"

#include "base/big_number.h"
#include "base/clock.h"
#include "base/format.h"
#include "companions/familiar_extras.h"
#include "companions/familiars.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "screens/companions/familiars_ui.h"
#include "ui/content_unlocks_ui.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>
#include <cmath>

namespace familiar_extras_ui {

namespace {

namespace fm = familiars;
namespace fx = familiar_extras;
namespace wk = window_kit;

constexpr Color EXTRAS_RIM = Color::bytes(0xc9, 0x94, 0x47);
constexpr Color EXTRAS_GAIN = Color::bytes(0x8f, 0xd1, 0x6f);
constexpr std::string_view EXTRAS_ATTACK_ICON = "assets/presentation/growth_stats_v01/stat_attack_v02.png";
constexpr std::string_view EXTRAS_HEALTH_ICON = "assets/presentation/familiars/kinship_health.png";
constexpr std::string_view EXTRAS_ELEMENT_ICON = "assets/presentation/icons/skill_01.png";
constexpr std::string_view EXTRAS_SKILL_ICON =
    "assets/presentation/growth_stats_v01/stat_skill_damage_v01.png";

// Puts the id where the icon pattern has "%s", but returns an empty path when familiars_ui finds
// no art for that id. The pattern must contain "%s": without it, find gives npos and replace
// throws.
std::string extras_icon(std::string_view id) {
    std::string path(fm::ICON);
    path.replace(path.find("%s"), 2, std::string(id));
    return familiars_ui::art_path(id).empty() ? std::string() : path;
}

std::string extras_short(double v) {
    return BigNumber::short_text(v);
}

// The window of one extra: full height, its lead art on top, back to the familiar window.
VBoxContainer *extras_window(ScreenHost &host, const std::string &title, const std::string &name,
                             std::string_view lead) {
    // A non-null box tells the caller that the game exists and its state is not empty. The window
    // functions rely on this and dereference the game without a test of their own.
    GameState *game = host.session().game();
    if (!game || game->state().empty() || !content_unlocks_ui::check(host, "wraithkin"))
        return nullptr;
    VBoxContainer *box = wk::window(host, title, name);
    if (!box)
        return nullptr;
    wk::lock_size(host);
    box->add_theme_constant_override("separation", wk::LIST_GAP);
    ScreenHost *h = &host;
    // The back action runs long after this function has returned, so it holds the host's address
    // and no local; the host must outlive the modal.
    host.modals().set_modal_back([h] { familiars_ui::show(*h); });
    wk::lead_art(*box, wk::Icon(lead), 150);
    return box;
}

void extras_note(ScreenHost &host, Control &box, const std::string &text, const std::string &name,
                 int size = ui_kit::FONT_BODY) {
    auto label = widgets::label(host.kit(), text, size, ui_kit::MUTED);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    // Gives the wrapping text a width to break at: 560, or the screen less 60 when that is
    // narrower, so a 480 wide screen gets 420.
    label->set_custom_minimum_size({std::min(560.0f, host.size().x - 60), 0});
    label->set_h_size_flags(SizeFlags{Place::Center, false});
    box.add_child(std::move(label));
}

// Unlike extras_note, this hands the label back unattached and with no width set, because its
// users place it differently: the crypt stretches it along a row, the covens add it straight to
// the box.
std::unique_ptr<Label> extras_filled(ScreenHost &host, const std::string &pattern,
                                     std::vector<FormatArg> values, int size, Color color,
                                     const std::string &name) {
    auto label = ui_kit::filled_label(host, pattern, std::move(values), size, color);
    label->set_name(name);
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_autowrap(TextWrap::WordSmart);
    return label;
}

// Null when the card has no "RowText" child or when that child is not a VBoxContainer, so the
// result must be tested before use.
VBoxContainer *extras_row_text(Control &card) {
    return dynamic_cast<VBoxContainer *>(card.find("RowText"));
}

// A small icon with a green "+x%" beside it.
void extras_gain(ScreenHost &host, HBoxContainer &row, std::string_view icon, double value,
                 const std::string &name) {
    auto art = wk::_art(wk::Icon(icon), 28);
    // The plain name belongs to the number's label, and its icon takes the same name with "Icon"
    // added, so the two stay distinct siblings.
    art->set_name(name + "Icon");
    row.add_child(std::move(art));
    auto text = widgets::label(host.kit(), "+" + tenth_text(value) + "%", ui_kit::FONT_SMALL, EXTRAS_GAIN);
    text->set_name(name);
    // The text is a finished number, not a phrase to look up, so translation is turned off.
    text->set_auto_translate(AutoTranslate::Off);
    row.add_child(std::move(text));
}

} // namespace

std::string tenth_text(double v) {
    std::string out = fill("%s", {trimmed_decimal(std::round(v * 10.0) / 10.0, 1)});
    // The size test makes sure that at least one character is left once the two of ".0" are cut.
    if (out.size() > 2 && out.ends_with(".0"))
        out.resize(out.size() - 2);
    return out;
}

void mastery(ScreenHost &host) {
    VBoxContainer *box = extras_window(host, "WRAITHKIN KINSHIP", MASTERY_NAME, familiars_ui::SOUL_ICON);
    if (!box)
        return;
    GameState &game = *host.session().game();
    const fm::Content &c = fm::doc(game);
    const Dict &state = game.state();
    // The index s reads three tables side by side: the slots, KINSHIP_ICON_IDS and the content's
    // mastery rows. Their order must agree, or a slot would show another slot's icon or gains.
    for (size_t s = 0; s < fm::SLOTS.size(); ++s) {
        const std::string slot(fm::SLOTS[s]);
        const fx::Mastery m = fx::mastery(state, slot);
        const int64_t need = fx::mastery_need(c, slot, m.level);
        // A need of zero or less means that the slot has no further level. The card is then marked
        // done and its bar is set to 1 of 1, so no progress is measured against a need of zero.
        wk::CardSpec spec{"Kinship_" + slot, false, need > 0 ? "" : "done"};
        spec.icon = wk::Icon(extras_icon(KINSHIP_ICON_IDS[s].second));
        spec.icon_rim = EXTRAS_RIM;
        spec.title = fill("%s · Lv.%d", {std::string(familiars_ui::slot_caption(slot)), m.level});
        if (need > 0) {
            spec.progress = std::make_pair(double(m.points), double(need));
            spec.bar_text = fill("%d / %d", {m.points, need});
        } else {
            spec.progress = std::make_pair(1.0, 1.0);
            spec.bar_text = "MAX";
        }
        PanelContainer *card = wk::list_card(host, *box, spec);
        VBoxContainer *text = card ? extras_row_text(*card) : nullptr;
        // A finished slot has no next level to preview, and without the card's text column there
        // is nowhere to put the line.
        if (need <= 0 || !text)
            continue;
        auto *next = text->make_child<HBoxContainer>("KinshipNext");
        next->set_mouse_filter(MouseFilter::Ignore);
        next->add_theme_constant_override("separation", 6);
        auto arrow =
            widgets::label(host.kit(), fill("Lv.%d →", {m.level + 1}), ui_kit::FONT_SMALL, ui_kit::BONE);
        arrow->set_name("KinshipNextLevel");
        arrow->set_auto_translate(AutoTranslate::Off);
        next->add_child(std::move(arrow));
        const std::vector<fm::MasteryRow> &rows = c.mastery[s];
        // Rows are indexed by level, so a slot at level 3 previews row 4 and the table needs at
        // least five rows. If the row is absent, the "Lv.4 →" text already added stays, with no
        // gains after it.
        if (size_t(m.level + 1) >= rows.size())
            continue;
        const fm::MasteryBonus &b = rows[size_t(m.level + 1)].bonus;
        // Two attack bonuses share one icon and are added: 1.5 for equipment and 2 for the player
        // read as "+3.5%". The order of these entries also fixes the numbers in the node names
        // below.
        const std::pair<std::string_view, double> groups[] = {
            {EXTRAS_ATTACK_ICON, b.equip_atk + b.player_atk},
            {EXTRAS_HEALTH_ICON, b.equip_hp},
            {EXTRAS_ELEMENT_ICON, b.attribute},
            {familiars_ui::SOUL_ICON, b.familiar_atk}};
        int g = 0;
        for (const auto &[icon, value] : groups) {
            // Counted before the value test, so a number stays tied to its stat: when just attack
            // and attribute rise, the nodes are KinshipGain1 and KinshipGain3, not 1 and 2.
            ++g;
            if (value > 0)
                extras_gain(host, *next, icon, value, "KinshipGain" + std::to_string(g));
        }
    }

    wk::section_header(*box, "Total bonus");
    const fm::MasteryBonus t = fx::mastery_totals(c, state);
    auto chips = std::make_unique<GridContainer>("KinshipTotals");
    // Four totals fit in one row from a width of 520; below that they fold into two rows of two.
    chips->set_columns(host.size().x >= 520 ? 4 : 2);
    chips->add_theme_constant_override("h_separation", 12);
    chips->set_h_size_flags(SizeFlags{Place::Center, false});
    const struct {
        const char *label;
        std::string_view icon;
        double value;
    } totals[] = {{"ATK", EXTRAS_ATTACK_ICON, t.equip_atk + t.player_atk},
                  {"HP", EXTRAS_HEALTH_ICON, t.equip_hp},
                  {"Attribute", EXTRAS_ELEMENT_ICON, t.attribute},
                  {"Wraithkin ATK", familiars_ui::SOUL_ICON, t.familiar_atk}};
    for (const auto &total : totals) {
        auto column = std::make_unique<VBoxContainer>(std::string("KinshipTotal_") + total.label);
        auto tile = wk::icon_tile(host, wk::Icon(total.icon), EXTRAS_RIM, 96);
        wk::tip(*tile, wk::Icon(total.icon), total.label);
        column->add_child(std::move(tile));
        // Totals are cut to whole percents, unlike the gains above, which keep tenths. The colour
        // follows the cut value, so 7.8 shows as a gold "+7%" and 0.9 as a muted "0%".
        const int64_t whole = int64_t(std::trunc(total.value));
        auto value = widgets::label(host.kit(), whole > 0 ? fill("+%d%%", {whole}) : std::string("0%"),
                                    ui_kit::FONT_BODY, whole > 0 ? ui_kit::GOLD : ui_kit::MUTED);
        value->set_name("TotalValue");
        // The number is already composed, so it must not be looked up as a phrase; the stat's name
        // goes to the tile's tip instead.
        value->set_auto_translate(AutoTranslate::Off);
        value->set_horizontal_alignment(TextAlign::Center);
        column->add_child(std::move(value));
        chips->add_child(std::move(column));
    }
    box->add_child(std::move(chips));
    extras_note(host, *box, "Combines from level 7 earn mastery, more on success.", "KinshipNote");
}

void altar(ScreenHost &host) {
    VBoxContainer *box = extras_window(host, "WRAITHKIN OSSUARY", ALTAR_NAME, familiars_ui::STAR_ICON);
    if (!box)
        return;
    GameState &game = *host.session().game();
    const fm::Content &c = fm::doc(game);
    const Dict &state = game.state();
    const int64_t stars = fx::stars(state);
    const int64_t level = fx::altar_level(c, state);
    // The level is used as the index of the first row still closed, since rows count from 0. Once
    // it reaches the table's size there is no such row, and this flag is what keeps the lookup of
    // the next need inside the table.
    const bool all_open = level >= int64_t(c.altar.size());
    wk::CardSpec head;
    head.name = "OssuaryLevel";
    head.icon = wk::Icon(familiars_ui::STAR_ICON);
    head.title = fill("Ossuary Lv.%d · Stars %d", {level, stars});
    if (all_open) {
        head.progress = std::make_pair(1.0, 1.0);
        head.bar_text = "MAX";
    } else {
        const int64_t need = c.altar[size_t(level)].need;
        // The bar's maximum is held at 1 or more, so a row with a need of 0 cannot give an empty
        // range. The text below keeps the need as it is in the table.
        head.progress = std::make_pair(double(stars), double(std::max<int64_t>(1, need)));
        head.bar_text = fill("%d / %d", {stars, need});
    }
    wk::list_card(host, *box, head);

    // These are the summed rewards of the ossuary, shown even when they are zero, while the cards
    // further down show what single rows add.
    const fx::AltarTotals totals = fx::altar_totals(c, state);
    auto *rewards = box->make_child<HBoxContainer>("OssuaryRewards");
    rewards->set_alignment(BoxAlign::Center);
    rewards->add_theme_constant_override("separation", 16);
    const struct {
        const char *name;
        const char *title;
        std::string_view icon;
        double value;
    } chips[] = {{"OssuarySkill", "Skill damage", EXTRAS_SKILL_ICON, totals.skill},
                 {"OssuarySoul", "Wraith Soul", familiars_ui::SOUL_ICON, totals.soul}};
    for (const auto &chip : chips) {
        // The cast drops any fraction, so 4.9 reads "+4%". The last argument is set for a reward
        // that has not risen above zero.
        auto made =
            wk::reward_chip(host, wk::Icon(chip.icon), fill("+%d%%", {int64_t(chip.value)}), chip.value <= 0);
        made->set_name(chip.name);
        wk::tip(*made, wk::Icon(chip.icon), chip.title);
        rewards->add_child(std::move(made));
    }

    if (!all_open) {
        wk::section_header(*box, "Next levels");
        // Previews at most four rows and stops at the table's end. At level 2 of 10, i runs from 2
        // to 5 and the cards read Lv.3 to Lv.6; at level 8 just Lv.9 and Lv.10 are left.
        for (int64_t i = level; i < std::min<int64_t>(level + 4, int64_t(c.altar.size())); ++i) {
            const fm::AltarRow &row = c.altar[size_t(i)];
            wk::CardSpec spec{"OssuaryNext" + std::to_string(i + 1), true, stars >= row.need ? "ready" : ""};
            spec.icon = wk::Icon(familiars_ui::STAR_ICON);
            // The badge is the row's full star need, not the stars still lacking.
            spec.icon_badge = std::to_string(row.need);
            spec.title = fill("Lv.%d", {i + 1});
            // A card has room for one chip, so skill damage is shown when the row gives some, and
            // the soul bonus otherwise.
            spec.chip =
                row.skill > 0
                    ? wk::Reward{wk::Icon(EXTRAS_SKILL_ICON), fill("+%d%%", {int64_t(row.skill)})}
                    : wk::Reward{wk::Icon(familiars_ui::SOUL_ICON), fill("+%d%%", {int64_t(row.soul)})};
            wk::list_card(host, *box, spec);
        }
    }
    extras_note(host, *box, "Stars = the highest level reached by each of the twelve wraithkin.",
                "OssuaryNote");
}

void sanctuary(ScreenHost &host) {
    VBoxContainer *box = extras_window(host, "WRAITHKIN CRYPT", SANCTUARY_NAME, familiars_ui::SOUL_ICON);
    if (!box)
        return;
    GameState &game = *host.session().game();
    const fm::Content &c = fm::doc(game);
    const Dict &state = game.state();
    const fx::Crypt crypt = fx::sanctuary(state);
    ScreenHost *h = &host;
    // An empty key means that nothing is placed, so there is no copy to parse; the card then tells
    // the level that the crypt asks for.
    if (crypt.key.empty()) {
        wk::CardSpec spec;
        spec.name = "CryptEmpty";
        spec.icon = wk::Icon(familiars_ui::SOUL_ICON);
        spec.title = fill("Place a wraithkin of level %d or higher.", {c.extras.sanctuary_level});
        wk::list_card(host, *box, spec);
    } else {
        const fm::Copy copy = fm::parse(crypt.key);
        const ServerClock *clock = host.session().services().server_clock;
        // The harvests are counted by the server clock's time, with 0 passed when the session has
        // no clock. The count is taken once, while the window is built, so the card shows the same
        // number until the window is built again.
        const int64_t ready = fx::harvests_ready(c, state, clock ? clock->unix() : 0.0);
        wk::CardSpec spec{"CryptPlaced", false, ready > 0 ? "ready" : ""};
        // The picture depends on the copy's level as well as its id. The test for existing art
        // uses the tree's resource cache, which is null while the host is outside a tree.
        spec.icon = wk::Icon(familiars_ui::form_path(
            copy.id, copy.level,
            familiars_ui::exists_in(host.tree() ? host.tree()->service<ResourceCache>() : nullptr)));
        spec.icon_rim = familiars_ui::rim(c, copy.level);
        spec.title = fill("%s Lv.%d", {c.name(copy.id), copy.level});
        spec.subtitle = fill("%s Soul every %d min", {extras_short(double(fx::harvest_amount(c, state))),
                                                      int64_t(fx::sanctuary_row(c, state).minutes)});
        spec.keep_subtitle = true;
        // With no harvest ready the button is still given its action; its kind just changes from
        // "claim" to "pending". A press then goes to fx::harvest, whose answer decides what the
        // player is told.
        wk::ActionSpec harvest{ready > 0 ? "claim" : "pending", "CryptHarvest"};
        harvest.text = fill("Harvest · %d", {ready});
        harvest.call = [h] {
            // The game is fetched again at the press, because the references taken while building
            // belong to an earlier moment and the session may have no game by now.
            GameState *g = h->session().game();
            if (!g)
                return;
            const Dict result = fx::harvest(*g);
            if (json::flag(result, "ok"))
                h->feedback()._toast_message(
                    fill("+%s Wraith Soul", {extras_short(json::num(result, "soul"))}));
            else
                h->feedback()._toast_answer(json::text(result, "message"));
            // Rebuilt after a refusal too, so the ready count is brought up to date in both cases.
            sanctuary(*h);
        };
        spec.action = std::move(harvest);
        wk::list_card(host, *box, spec);
    }

    // The bonus line does not depend on a placed copy: it also stands above the choices while the
    // crypt is empty.
    const std::string bonus = fx::bonus_id(c, state);
    auto *line = box->make_child<HBoxContainer>("CryptBonus");
    line->set_alignment(BoxAlign::Center);
    line->set_mouse_filter(MouseFilter::Ignore);
    auto icon = wk::_art(wk::Icon(extras_icon(bonus)), 48);
    icon->set_name("CryptBonusIcon");
    line->add_child(std::move(icon));
    auto text =
        extras_filled(host, "Bonus wraithkin: %s (+%d%%)", {c.name(bonus), int64_t(c.extras.sanctuary_bonus)},
                      ui_kit::FONT_BODY, ui_kit::GOLD, "CryptBonusText");
    // The label takes the rest of the row beside the icon, which gives its wrapped text a width.
    text->set_h_size_flags(SizeFlags{Place::Fill, true});
    line->add_child(std::move(text));

    wk::section_header(*box, "Wraithkin");
    auto grid = std::make_unique<GridContainer>("CryptChoices");
    grid->set_columns(host.size().x >= 600 ? 4 : 2);
    grid->add_theme_constant_override("h_separation", 8);
    grid->add_theme_constant_override("v_separation", 8);
    grid->set_h_size_flags(SizeFlags{Place::Center, false});
    // The owned record maps a copy's key, which holds its id and level, to how many of it the
    // player has.
    const Dict &owned = json::rec(json::rec(state, fm::KEY), "owned");
    for (const auto &entry : owned) {
        const std::string k(entry.key());
        const int64_t count = json::whole(owned, k);
        // The order matters: the key is checked against the content before it is parsed for its
        // level. Copies below the crypt's level are left out, so the grid can end up empty under
        // its header.
        if (count < 1 || !fm::valid_key(c, k) || fm::parse(k).level < c.extras.sanctuary_level)
            continue;
        // The handler takes its own copy of the key, since k dies at the end of this pass of the
        // loop. The last argument tells the card whether it is the copy now in the crypt.
        grid->add_child(familiars_ui::_card(
            host, k, count,
            [h, k] {
                GameState *g = h->session().game();
                if (!g)
                    return;
                // Placing a copy can itself pay out soul. A success without any shows no message,
                // a refusal shows the answer's text, and the window is rebuilt in each case.
                const Dict result = fx::place(*g, k);
                if (!json::flag(result, "ok"))
                    h->feedback()._toast_answer(json::text(result, "message"));
                else if (json::num(result, "soul") > 0)
                    h->feedback()._toast_message(
                        fill("+%s Wraith Soul", {extras_short(json::num(result, "soul"))}));
                sanctuary(*h);
            },
            k == crypt.key));
    }
    box->add_child(std::move(grid));
}

void presets(ScreenHost &host) {
    VBoxContainer *box = extras_window(host, "WRAITHKIN COVENS", PRESETS_NAME, familiars_ui::SOUL_ICON);
    if (!box)
        return;
    GameState &game = *host.session().game();
    const fm::Content &c = fm::doc(game);
    const Dict &state = game.state();
    // This is how many covens are open, not how many are saved, so it can be larger than the
    // stored list.
    const int64_t count = fx::preset_count(c, state);
    if (count <= 0)
        box->add_child(extras_filled(host, "Opens with a level %d wraithkin.", {c.extras.presets_level},
                                     ui_kit::FONT_BODY, ui_kit::MUTED, "CovensLocked"));
    const List &stored = json::list(json::rec(state, fm::KEY), "presets");
    ScreenHost *h = &host;
    for (int64_t i = 0; i < count; ++i) {
        // A coven past the end of the stored list, or one that is not an object, reads as an empty
        // record. As one arm makes a temporary, the expression yields a copy, and the const
        // reference keeps it alive through this pass of the loop.
        const Dict &entry = size_t(i) < stored.size() && stored[size_t(i)].is_object()
                                ? stored[size_t(i)].get_object()
                                : Dict{};
        std::string names;
        // Goes in the order of the slots, not that of the stored record, and skips slots with no
        // key; if none has one, the row reads "Empty".
        for (std::string_view slot : fm::SLOTS)
            if (const std::string k = json::text(entry, slot); !k.empty())
                names += c.name(fm::parse(k).id);
        auto row = wk::row_card();
        row->set_name("Coven" + std::to_string(i + 1));
        auto *line = row->make_child<HBoxContainer>("CovenLine");
        line->add_theme_constant_override("separation", 8);
        line->set_mouse_filter(MouseFilter::Ignore);
        // The row's text is composed here with translation off, so the word "Empty" has to be
        // translated by hand. The number shown starts at 1, while the buttons pass i, which starts
        // at 0.
        auto label = widgets::label(
            host.kit(), fill("%d · %s", {i + 1, names.empty() ? ui_kit::tr_text(host, "Empty") : names}),
            ui_kit::FONT_BODY, ui_kit::BONE);
        label->set_name("CovenText");
        label->set_auto_translate(AutoTranslate::Off);
        label->set_autowrap(TextWrap::WordSmart);
        label->set_h_size_flags(SizeFlags{Place::Fill, true});
        label->set_v_size_flags(SizeFlags{Place::Center, false});
        line->add_child(std::move(label));
        // Both buttons end here: a refusal shows its message, a success shows none, and the
        // rebuilt window displays what is now stored. It is captured by value, so it outlives this
        // loop.
        auto act = [h](const Dict &result) {
            if (!json::flag(result, "ok"))
                h->feedback()._toast_answer(json::text(result, "message"));
            presets(*h);
        };
        auto save = widgets::small_button(
            host.kit(), "Save", [h, act, i] { act(fx::save_preset(*h->session().game(), i)); }, false, 120,
            72);
        save->set_name("CovenSave");
        line->add_child(std::move(save));
        auto use = widgets::small_button(
            host.kit(), "Use", [h, act, i] { act(fx::load_preset(*h->session().game(), i)); }, true, 120, 72);
        use->set_name("CovenUse");
        // With nothing stored there is nothing to load, whereas Save stays enabled, as it is what
        // fills an empty coven.
        use->set_disabled(entry.empty());
        line->add_child(std::move(use));
        box->add_child(std::move(row));
    }
    // Shown between the two limits: with a maximum of 5, a count of 3 gets the line, 5 has nothing
    // more to open, and 0 already has the locked text above.
    if (count > 0 && count < c.extras.presets_max)
        box->add_child(extras_filled(host, "Five covens with a level %d wraithkin.",
                                     {c.extras.presets_max_level}, 14, ui_kit::MUTED, "CovensMore"));
}

} // namespace familiar_extras_ui
