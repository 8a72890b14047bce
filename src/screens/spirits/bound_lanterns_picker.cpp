// The slot picker, the active slot choice and the development window of the spirit views.

#include "base/ascii_case.h"
#include "base/big_number.h"
#include "base/format.h"
#include "engine/containers.h"
#include "engine/timer.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "equipment/equipment_collection.h"
#include "game/game_state.h"
#include "screens/spirits/bound_lanterns_parts.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "spirits/spirit_role_rules.h"
#include "trials/vigil_font.h"
#include "ui/ally_menu_kit.h"
#include "ui/button_states.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace bound_lanterns_ui {

namespace wk = window_kit;

namespace {

// Opacity of a card whose spirit already sits in another slot through a different instance.
constexpr float PICK_DIM = 0.7f;
// A middle dot between non-breaking spaces, so a title such as "Awakening · 3" does not wrap at
// its separator.
constexpr const char *NBSP_DOT = "\xC2\xA0\xC2\xB7\xC2\xA0";

// One growth row. The `id` is both the axis name given to the rules and the ending of the row's
// widget names, so a change to it must reach both.
struct Axis {
    std::string_view id;
    std::string_view name;
    std::string_view icon;
    std::string_view verb;
};
// The level entry must stay first: growth_texts builds that row by hand and starts its loop over
// the others at index 1.
constexpr std::array<Axis, 4> GROWTH_AXES = {{
    {"normal_level", "Level", LEVEL_ICON, "LEVEL UP"},
    {"rarity", "Rarity", "assets/presentation/growth_stats_v01/stat_luck_v01.png", "UPGRADE"},
    {"unique_rank", "Unique skill", "assets/presentation/growth_stats_v01/stat_skill_damage_v01.png",
     "UPGRADE"},
    {"awakening", "Awakening", "assets/presentation/growth_stats_v01/stat_crit_multiplier_v01.png", "AWAKEN"},
}};

// An empty `tr` gives the source text back, so growth_texts can run without a screen to translate
// for it.
std::string said(const std::function<std::string(std::string_view)> &tr, std::string_view text) {
    return tr ? tr(text) : std::string(text);
}

bool starts(std::string_view text, std::string_view head) {
    // substr stops at the end of the text, so a text shorter than `head` simply compares unequal.
    return text.substr(0, head.size()) == head;
}

std::string replaced(std::string text, std::string_view what, std::string_view with) {
    // The search goes on behind the inserted text, so a `with` that contains `what` is not
    // replaced again. `what` must not be empty, as an empty text is found everywhere and the loop
    // would not end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

void tag(ScreenHost &host, Button &card, const std::string &text, Color color) {
    auto label = ui_kit::plain_label(host, text, 18, color);
    label->set_name("PickTag");
    label->set_horizontal_alignment(TextAlign::Center);
    label->set_anchors_and_offsets_preset(LayoutPreset::TopWide);
    // Must follow the preset, which sets offsets of its own. The label becomes a band 24 high, 4
    // in from the top and the sides.
    label->set_offsets(Sides(4, 4, -4, 28));
    card.add_child(std::move(label));
}

} // namespace

// Works in three passes: instances are grouped by spirit, each group is sorted, and each instance
// becomes a row marked with how it relates to `slot`. It reads its arguments and changes nothing,
// so the order and the marks can be checked without a window.
std::vector<PickRow> pick_rows(const Dict &state, const BoundLanterns &runtime, const Dict &view,
                               const Dict &saved, int64_t slot) {
    const Dict &instances = json::rec(view, "instances");
    // The uids of each spirit, the spirits in the order of their first instance.
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto &entry : instances) {
        if (!entry.value().is_object())
            continue;
        const std::string id = json::text(entry.value().get_object(), "id");
        // An instance of a retired spirit gets no row, even when it sits in a slot.
        if (runtime.is_retired(id))
            continue;
        // A vector searched in order, not a map, keeps the spirits in first-seen order.
        auto found =
            std::find_if(groups.begin(), groups.end(), [&id](const auto &g) { return g.first == id; });
        if (found == groups.end())
            found = groups.insert(groups.end(), {id, {}});
        found->second.emplace_back(entry.key());
    }
    const List &slots = json::list(view, "slots");
    // An index out of range gives an empty uid just like an unfilled slot, so the code below needs
    // no bounds checks.
    auto slot_uid = [&slots](int64_t index) {
        return index >= 0 && size_t(index) < slots.size() && slots[size_t(index)].is_object()
                   ? json::text(slots[size_t(index)].get_object(), "uid")
                   : std::string();
    };
    const Dict &mastery = json::rec(json::rec(saved, "development"), "mastery");
    std::vector<PickRow> rows;
    for (auto &[id, uids] : groups) {
        // The instance that the spirit's mastery names as its base leads the group. Without such
        // an entry `main` matches no instance and the other sort keys decide.
        const std::string main = json::text(json::rec(mastery, id), "base_uid");
        auto form = [&](const std::string &uid) {
            return spirit_role_rules::evolution_of(json::rec(instances, uid));
        };
        std::vector<std::pair<std::string, std::pair<int64_t, int64_t>>> keyed;
        // Form and effective level are worked out once per instance here, so the sort does not ask
        // for them at each comparison.
        for (const std::string &uid : uids)
            keyed.push_back({uid, {form(uid), runtime.effective_level(state, uid)}});
        // After the main instance the higher form comes first, then the higher level: form 3 at
        // level 10 stands before form 2 at level 40. The uid settles ties, so equal instances keep
        // the same order each time the picker opens.
        std::sort(keyed.begin(), keyed.end(), [&main](const auto &a, const auto &b) {
            if ((a.first == main) != (b.first == main))
                return a.first == main;
            if (a.second.first != b.second.first)
                return a.second.first > b.second.first;
            if (a.second.second != b.second.second)
                return a.second.second > b.second.second;
            return a.first < b.first;
        });
        // Looks for the same spirit, not the same instance, in a slot other than the one being
        // filled. If several hold it, the last one is kept.
        int64_t other = -1;
        for (int64_t i = 0; i < int64_t(slots.size()); ++i) {
            const std::string held = slot_uid(i);
            if (i != slot && !held.empty() && json::text(json::rec(instances, held), "id") == id)
                other = i;
        }
        const Value *definition = runtime.definitions().if_contains(id);
        // A spirit without a definition is off, while a definition that lacks the flag counts as
        // enabled.
        const bool enabled = definition && definition->is_object()
                                 ? json::flag(definition->get_object(), "enabled", true)
                                 : false;
        for (const auto &[uid, key] : keyed) {
            PickRow row;
            row.uid = uid;
            row.record = json::rec(instances, uid);
            row.evolution = key.first;
            row.level = key.second;
            // Say slot 0 is being filled and slot 2 holds instance A. A gets other_slot 2 and is
            // not blocked, while a second instance B of that spirit is blocked. If B already sits
            // in slot 0, it is `here`, with other_slot -1 and not blocked.
            row.here = slot_uid(slot) == uid;
            row.other_slot = other >= 0 && !row.here ? other : -1;
            row.blocked = other >= 0 && uid != slot_uid(other) && !row.here;
            row.enabled = enabled;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Lists what can go into `slot` in one grid: the instances from pick_rows first, then the stacks
// of spare copies, with a button to empty the slot below. Each press ends in _finish with the
// result of the equip call.
void _choose(ScreenHost &host, int64_t slot) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    const std::string title = slot == 0 ? std::string("PARTNER") : fill("SPIRIT SLOT %d", {slot + 1});
    VBoxContainer *box = parts::view_window(host, title, PICKER_NAME);
    if (!box)
        return;
    BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict saved = runtime._saved(game->state());
    // Each press below hands back the revision this list was drawn from, not one read at the time
    // of the press, so the call carries the state the player chose from.
    const int64_t revision = json::whole(view, "revision");
    ScreenHost *h = &host;
    GridContainer *grid = parts::grid(host, *box, "SpiritSlotGrid", PICK_COLUMNS, CARD_W);
    for (const PickRow &row : pick_rows(game->state(), runtime, view, saved, slot)) {
        // Level 12 at form 3 reads "Lv. 12 · ★3".
        const std::string caption =
            fill(ui_kit::tr_text(host, "Lv. %d"), {row.level}) + fill(" · ★%d", {row.evolution});
        const Value *definition = runtime.definitions().if_contains(json::text(row.record, "id"));
        const std::string name = definition && definition->is_object()
                                     ? json::text(definition->get_object(), "name")
                                     : std::string();
        // Copied out of the row because the rows are gone once the loop ends, while the card's
        // callback lives on with the window.
        const std::string uid = row.uid;
        auto card = parts::pick_card(
            host, row.record, caption,
            [h, uid, slot, revision] {
                // The game is asked for again at the press instead of being captured, so a press
                // without a game does nothing.
                if (GameState *g = h->session().game())
                    _finish(*h, g->part<BoundLanterns>().equip_slot(*g, uid, slot, revision));
            },
            "ChooseSpirit_" + uid, !row.enabled || row.here, name);
        // The other slot is shown counted from 1: other_slot 1 reads "EQUIPPED · 2".
        if (row.here)
            tag(host, *card, ui_kit::tr_text(host, "EQUIPPED"), ui_kit::GOLD);
        else if (row.other_slot >= 0)
            tag(host, *card, ui_kit::tr_text(host, "EQUIPPED") + fill(" · %d", {row.other_slot + 1}),
                ui_kit::MUTED);
        // Blocking only fades the card. It can still be pressed, and the equip call decides the
        // outcome.
        if (row.blocked)
            card->set_modulate(Color{1, 1, 1, PICK_DIM});
        grid->add_child(std::move(card));
    }
    // The spare copy stacks, highest grade first.
    for (int64_t grade = 5; grade >= 1; --grade) {
        // The whole roster is walked once per grade, so within a grade the stacks keep the
        // roster's order.
        for (const Value &entry : json::list(view, "roster")) {
            const Dict &e = entry.get_object();
            const std::string id = json::text(e, "id");
            const int64_t count = spirit_growth_rules::copy_count(saved, id, grade);
            if (!json::flag(e, "owned") || count < 1)
                continue;
            // A copied record made up for the picture alone; the changes below do not reach the
            // saved state. Grade counts from 1 and form from 0, so grade 3 is drawn as form 2.
            Dict look = runtime._record(id);
            look["rarity"] = grade;
            look["evolution_stage"] = grade - 1;
            // Four spare copies of grade 3 read "Lv. 1 · ★2 · ×4". The level is fixed at 1 here,
            // as a stack has no record of its own to read it from.
            const std::string caption =
                fill(ui_kit::tr_text(host, "Lv. %d"), {1}) + fill(" · ★%d · ×%d", {grade - 1, count});
            grid->add_child(parts::pick_card(
                host, look, caption,
                [h, id, grade, slot, revision] {
                    // A stack has no uid, so this goes through GameState with the spirit's id and
                    // grade instead of through equip_slot.
                    if (GameState *g = h->session().game())
                        _finish(*h, g->equip_spirit_copy(id, grade, slot, revision));
                },
                fill("ChooseSpiritCopy_%s_%d", {id, grade}), !json::flag(e, "enabled"),
                json::text(e, "name")));
        }
    }
    const List &slots = json::list(view, "slots");
    // A slot outside the list counts as empty, which turns the button off; the range tests come
    // first so that the list is not read past its end.
    const bool empty = slot < 0 || size_t(slot) >= slots.size() ||
                       json::text(slots[size_t(slot)].get_object(), "uid").empty();
    // Emptying is an equip with an empty uid, under the same revision as the cards.
    auto clear = widgets::small_button(host.kit(), "EMPTY THIS SLOT", [h, slot, revision] {
        if (GameState *g = h->session().game())
            _finish(*h, g->part<BoundLanterns>().equip_slot(*g, "", slot, revision));
    });
    clear->set_name("ClearSpiritSlot");
    clear->set_disabled(empty);
    _add_action(host, *box, std::move(clear));
    _style(host, *box);
}

// The reverse of _choose: here the instance is known and the slot is asked for.
void _choose_active(ScreenHost &host, const std::string &uid) {
    const Dict view = parts::snapshot(host);
    const Value *instance = json::rec(view, "instances").if_contains(uid);
    // An unknown `uid` leaves the id empty, and the way back then leads to the spirit window
    // instead of the spirit's detail view.
    const std::string id = instance && instance->is_object() ? json::text(instance->get_object(), "id") : "";
    ScreenHost *h = &host;
    parts::slot_choice(
        host, "ChooseActiveSlot", uid,
        [h, uid](int64_t index, int64_t revision) {
            if (GameState *g = h->session().game())
                _finish(*h, g->part<BoundLanterns>().equip_slot(*g, uid, index, revision));
        },
        [h, id] { id.empty() ? show(*h) : _pet_detail(*h, id); });
}

// Takes its own snapshot, so the revision handed to `pick` belongs to the slots shown here and not
// to one the caller took earlier.
void parts::slot_choice(ScreenHost &host, const std::string &prefix, const std::string &uid,
                        std::function<void(int64_t index, int64_t revision)> pick,
                        std::function<void()> back) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    VBoxContainer *box = parts::view_window(host, "CHOOSE ACTIVE SLOT", CHOICE_NAME, std::move(back));
    if (!box)
        return;
    const int64_t revision = json::whole(view, "revision");
    for (const Value &slot : json::list(view, "slots")) {
        const Dict &s = slot.get_object();
        const int64_t index = json::whole(s, "index");
        // Each button holds its own copy of `pick`, since any of them may be the one pressed.
        auto button = widgets::small_button(host.kit(), parts::slot_caption(index),
                                            [pick, index, revision] { pick(index, revision); });
        // Prefix "ChooseActiveSlot" and index 2 give "ChooseActiveSlot2". The prefix is part of
        // the format text, so it must not hold a percent sign.
        button->set_name(fill(prefix + "%d", {index}));
        // An empty `uid` skips the second test; otherwise it would equal the uid of each unfilled
        // slot and turn those buttons off.
        button->set_disabled(!json::flag(s, "unlocked") || (!uid.empty() && json::text(s, "uid") == uid));
        _add_action(host, *box, std::move(button));
    }
}

// Works out all the texts of the development window without touching a widget; refresh_growth
// writes them in. The level row comes first, then the other axes in the order of GROWTH_AXES.
GrowthTexts growth_texts(const GameState &game, const BoundLanterns &runtime, const std::string &uid,
                         const std::function<std::string(std::string_view)> &tr) {
    const Dict &state = game.state();
    const Dict saved = runtime._saved(state);
    const Dict record = json::rec(json::rec(saved, "instances"), uid);
    const List &tiers = json::list(json::rec(runtime.content(), "catalogue_parity"), "tiers");
    // Gives no value for an index outside the list, so each caller picks its own fallback: "?" for
    // the form, the numbered title for the rarity.
    auto tier = [&tiers](int64_t index) {
        return index >= 0 && size_t(index) < tiers.size() && tiers[size_t(index)].is_string()
                   ? std::optional<std::string>(std::string(tiers[size_t(index)].get_string()))
                   : std::nullopt;
    };
    GrowthTexts out;
    // The form counts from 0 and indexes the tiers directly, so form 2 shows tiers[2]. The rarity
    // axis below counts from 1 and subtracts one to reach the same name.
    const int64_t form = spirit_role_rules::evolution_of(record);
    out.form = fill("FORM %d / 7  ·  %s", {form, tier(form).value_or("?")});
    if (form >= 4 && form <= 6)
        out.form += fill("  ·  awakening %d / 6", {BoundLanterns::grade_awakening(record)});

    // Levels are bought with Lantern Oil and Soul Splinters.
    GrowthRow level{"normal_level"};
    const int64_t own = json::whole(record, "normal_level", 1);
    const int64_t cap = runtime.level_cap(record, state);
    // The effective level can lie above the instance's own, and only then is it added: own 12, cap
    // 40 and synced 30 read "Level · 12 / 40  ·  synced Lv. 30".
    const int64_t synced = runtime.effective_level(state, uid);
    level.title = fill(said(tr, "Level · %d / %d"), {own, cap});
    if (synced > own)
        level.title += fill("  ·  synced Lv. %d", {synced});
    const double oil = json::num(vigil_font::view(state), "oil");
    const double splinters = json::num(json::rec(state, EquipmentCollection::KEY), "cubes");
    const int64_t oil_price = runtime.oil_cost(state, uid), splinter_price = runtime.cube_cost(state, uid);
    // At the cap no price is shown and `enabled` keeps its default, as the way on is another axis.
    if (own >= cap) {
        level.cost = "MAX";
        level.tooltip = fill(said(tr, "Evolve or awaken this Spirit to raise its Lv.%d cap."), {cap});
    } else {
        const std::string line =
            fill(said(tr, "Lantern Oil %s / %s  ·  Soul Splinters %s / %s"),
                 {BigNumber::short_text(oil), BigNumber::short_text(double(oil_price)),
                  BigNumber::short_text(splinters), BigNumber::short_text(double(splinter_price))});
        // Puts oil and splinters on separate lines. The separator is replaced after translation,
        // so a translated text must keep it exactly, double spaces included, to be split.
        level.cost = _glue(replaced(line, "  ·  ", "\n"));
        // Only the first shortage is named, oil before splinters.
        if (oil_price < 0 || oil < double(oil_price))
            level.tooltip =
                fill(said(tr, "Requires %s Lantern Oil."), {BigNumber::short_text(double(oil_price))});
        else if (splinter_price < 0 || splinters < double(splinter_price))
            level.tooltip = fill(said(tr, "Requires %s Soul Splinters."),
                                 {BigNumber::short_text(double(splinter_price))});
        // The tooltip doubles as the verdict: the button is on exactly when no shortage was
        // written.
        level.enabled = level.tooltip.empty();
    }
    out.rows.push_back(std::move(level));

    const Dict &axes = json::rec(json::rec(runtime.content(), "progression"), "axes");
    for (size_t i = 1; i < GROWTH_AXES.size(); ++i) {
        const Axis &axis = GROWTH_AXES[i];
        GrowthRow row{std::string(axis.id)};
        // The preview stays with the row because refresh_growth stores it on the button and
        // grow_pressed later takes the revision and ingredients from it.
        row.preview = runtime.growth_preview(state, uid, axis.id);
        if (!json::flag(row.preview, "ok")) {
            // The row goes out with its title and cost empty, which is the sign refresh_growth
            // goes by.
            out.rows.push_back(std::move(row));
            continue;
        }
        const int64_t current = json::whole(row.preview, "current");
        const std::string message = json::text(row.preview, "message");
        row.title = said(tr, axis.name) + NBSP_DOT + fill("%d", {current});
        // The tier's name replaces the number: current 3 shows tiers[2]. Without a name the
        // numbered title above stands.
        if (axis.id == "rarity")
            if (std::optional<std::string> name = tier(current - 1))
                row.title = said(tr, "Tier ·") + " " + said(tr, *name);
        const Value *cost = row.preview.if_contains("cost");
        // No cost means there is no step to price. The second bound is the axis's top, so with a
        // top of 5 a current of 5 reads "MAX", while 3 shows the reason from the preview.
        if (!cost || !cost->is_object()) {
            const List &bounds = json::list(axes, axis.id);
            const int64_t top = bounds.size() > 1 ? json::whole(bounds[1], 0) : 0;
            row.cost = current >= top ? std::string("MAX") : said(tr, message);
        } else if (axis.id == "unique_rank") {
            // Counts missing from the preview read as "0 / 2".
            row.cost = _glue(fill(
                said(tr, "Same-element copies · %d / %d"),
                {json::whole(row.preview, "copy_count", 0), json::whole(row.preview, "copies_needed", 2)}));
            // The test reads the untranslated message, so a new wording in the rules would
            // silently drop this line. The same holds for the two beginnings tested for copies
            // below.
            if (starts(message, "Its skill"))
                row.cost += "\n" + said(tr, message);
        } else {
            // What is held comes from the preview and what is needed from its cost: one spare
            // against three reads "Copies · 1 / 3".
            row.cost = _glue(fill(said(tr, "Copies · %d / %d"),
                                  {json::whole(row.preview, "spare_count", 0),
                                   json::whole(cost->get_object(), "same_identity_spares", 0)}));
            if (starts(message, "Requires ") || starts(message, "Collect"))
                row.cost += "\n" + said(tr, message);
        }
        // The rules' verdict alone decides the button, and the tooltip gives their reason only
        // while it is off.
        row.enabled = json::flag(row.preview, "can_apply");
        row.tooltip = row.enabled ? std::string() : said(tr, message);
        out.rows.push_back(std::move(row));
    }
    return out;
}

namespace {

// Writes the rows' texts into the open development window.
void refresh_growth(ScreenHost &host, Control &box, const std::string &uid) {
    // Finds the widgets by the names _development gave them, so those names and the ones built
    // here must change together. A widget that is not found is passed over.
    GameState *game = host.session().game();
    if (!game)
        return;
    // The translator holds `box` by reference, which is fine because growth_texts uses it only
    // during this call.
    const GrowthTexts texts = growth_texts(*game, game->part<BoundLanterns>(), uid,
                                           [&box](std::string_view t) { return ui_kit::tr_text(box, t); });
    if (auto *form = dynamic_cast<Label *>(box.find("SpiritFormLabel")))
        form->set_text(texts.form);
    for (const GrowthRow &row : texts.rows) {
        if (row.title.empty() && row.cost.empty())
            continue; // a preview the rules refused keeps the row as it was
        if (auto *title = dynamic_cast<Label *>(box.find("SpiritGrowthLabel_" + row.axis)))
            title->set_text(row.title);
        if (auto *cost = dynamic_cast<Label *>(box.find("SpiritCost_" + row.axis)))
            cost->set_text(row.cost);
        if (auto *button = dynamic_cast<Button *>(box.find("SpiritGrow_" + row.axis))) {
            button->set_disabled(!row.enabled);
            button->tooltip = row.tooltip;
            // Keeps the preview the player sees on the button, so a press acts on that and not on
            // a newer one.
            button->set_meta("preview", Value(row.preview));
        }
    }
}

void grow_pressed(ScreenHost &host, Button &button, const std::string &uid, const std::string &axis) {
    GameState *game = host.session().game();
    if (!game || button.disabled())
        return;
    // Turned off before anything is spent, so a second press cannot buy again before the window is
    // rebuilt or refreshed.
    button.set_disabled(true);
    // Levels are bought directly, without a stored preview or a revision; the other axes go
    // through the preview below.
    if (axis == "normal_level") {
        const Dict result = game->part<BoundLanterns>().level_with_oil(*game, uid);
        host.feedback()._toast_message(json::text(result, "message"));
        _development(host, uid);
        return;
    }
    const Value stored = button.get_meta("preview");
    // A button without a stored preview gives an empty record, so can_apply is not set and nothing
    // is spent.
    const Dict preview = stored.is_object() ? stored.get_object() : Dict{};
    if (!json::flag(preview, "can_apply"))
        return;
    const Dict result =
        game->grow_spirit(uid, axis, json::whole(preview, "revision"), json::list(preview, "ingredients"));
    host.feedback().play_ui_cue(json::flag(result, "ok") ? "upgrade" : "error");
    host.feedback()._toast_message(json::text(result, "message"));
    // Opened anew after a failure too, which brings the rows and the portrait in line with the
    // state as it now stands.
    _development(host, uid);
}

} // namespace

// Builds the window with blank rows first and lets refresh_growth write the texts, so the opening
// and the later timer ticks share one path.
void _development(ScreenHost &host, const std::string &uid) {
    GameState *game = host.session().game();
    const Dict view = parts::snapshot(host);
    if (!game || !json::flag(view, "ok"))
        return;
    // A uid that the snapshot does not hold opens nothing.
    const Value *found = json::rec(view, "instances").if_contains(uid);
    if (!found || !found->is_object())
        return;
    const BoundLanterns &runtime = game->part<BoundLanterns>();
    const Dict record = found->get_object();
    const Value *definition = runtime.definitions().if_contains(json::text(record, "id"));
    const std::string name = definition && definition->is_object()
                                 ? json::text(definition->get_object(), "name")
                                 : std::string("SPIRIT");
    VBoxContainer *box = parts::view_window(host, ascii_case::upper(name), DEVELOPMENT_NAME);
    if (!box)
        return;
    ScreenHost *h = &host;
    _help(host, *box, "spirit_development", _rule_args(runtime), [h, uid] { _development(*h, uid); });

    auto *top = box->make_child<HBoxContainer>("SpiritGrowthTop");
    top->add_theme_constant_override("separation", 14);
    auto *tile = top->make_child<PanelContainer>("SpiritGrowthPortrait");
    tile->set_mouse_filter(MouseFilter::Ignore);
    // Rim and portrait are set from the record at opening only. The timer does not touch them, so
    // a change of form shows once the window is opened again.
    tile->add_theme_stylebox_override(
        "panel", ui_kit::edged(wk::TILE_FILL, grade_rim(spirit_role_rules::evolution_of(record)), 2, 8));
    tile->add_child(parts::spirit_art(host, record, 104, "SpiritGrowthArt"));
    // Starts empty; the name set below is how refresh_growth finds it.
    auto form = ui_kit::plain_label(host, "", 22, ui_kit::GOLD);
    form->set_name("SpiritFormLabel");
    form->set_h_size_flags(EXPAND_FILL);
    top->add_child(std::move(form));

    for (const Axis &axis : GROWTH_AXES) {
        wk::CardSpec spec;
        spec.name = "SpiritGrowthRow_" + std::string(axis.id);
        spec.icon = wk::Icon(axis.icon);
        // Blank texts hold the places of title and cost until refresh_growth fills them.
        spec.title = " ";
        spec.subtitle = " ";
        spec.sub_name = "SpiritCost_" + std::string(axis.id);
        spec.keep_subtitle = true;
        const std::string id(axis.id);
        spec.action = wk::ActionSpec{"go", "SpiritGrow_" + id, std::string(axis.verb), {}, 176};
        PanelContainer *card = wk::list_card(host, *box, spec);
        // The title label has the same name on each card, so it is renamed by axis; otherwise a
        // search from the box could not tell the rows apart.
        if (auto *title = dynamic_cast<Label *>(card->find("RowTitle")))
            title->set_name("SpiritGrowthLabel_" + id);
        // The cost can carry a whole sentence from the rules, so it must be able to wrap.
        if (auto *cost = dynamic_cast<Label *>(card->find(spec.sub_name)))
            cost->set_autowrap(TextWrap::WordSmart);
        if (auto *button = dynamic_cast<Button *>(card->find("SpiritGrow_" + id))) {
            // The callback keeps a NodeRef instead of the plain pointer, so a button that no
            // longer exists gives null and the press is dropped.
            NodeRef ref(button);
            button->pressed.connect([h, ref, uid, id] {
                if (auto *b = ref.as<Button>())
                    grow_pressed(*h, *b, uid, id);
            });
        }
    }
    ally_menu_kit::keep_captions(*box);

    // The rows follow the saved state while the window is open; the timer goes with it.
    auto *timer = box->make_child<Timer>("SpiritGrowthTimer", REFRESH_SECONDS, false);
    timer->start();
    NodeRef box_ref(box);
    timer->timeout.connect([h, box_ref, uid] {
        // A tick writes only while the box still exists, is in the tree and is the modal box on
        // show, so a window that was closed or replaced is left alone.
        if (auto *b = box_ref.as<Control>(); b && b->inside_tree() && h->modals().modal_box() == b)
            refresh_growth(*h, *b, uid);
    });
    // Fills the rows at once; without it they would stay blank until the first tick.
    refresh_growth(host, *box, uid);
    _style(host, *box);
}

} // namespace bound_lanterns_ui
