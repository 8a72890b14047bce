// The role texts, the number texts and the window helpers every spirit view shares.

#include "base/format.h"
#include "companions/companions_v2.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/reference_math.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_role_rules.h"
#include "spirits/spirit_stats.h"
#include "ui/ally_menu_kit.h"
#include "ui/help_sheet.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_widgets.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

namespace bound_lanterns_ui {

namespace {

// Absorbs the error of double arithmetic: 0.07 * 100.0 comes out a hair above 7 and must still
// count as whole.
constexpr double TOLERANCE = 1e-9;
// _add_action finds the row it last made by this name, so the name works as a lookup key as well
// as a label.
constexpr const char *ACTIONS_NAME = "SpiritActions";

bool near_whole(double v) {
    return std::fabs(v - std::round(v)) < TOLERANCE;
}

// Halves away from zero, as the cards round.
std::string whole_text(double v) {
    return fill("%d", {int64_t(std::round(v))});
}

std::string percent_two(double percent) {
    return fill("%.2f%%", {percent});
}

// The percent a role's sentences show: two decimals; the HP cuts as the fight cuts them.
std::string sentence_percent(const RoleText &row, double power) {
    // The numerator counts hundredths of a percent, so dividing by 100 gives the percent: 1250
    // shows as 12.50%. card_stat uses the same numerator but divides by 10000, because it needs a
    // fraction.
    if (row.hp_cut)
        return percent_two(double(reference_math::hp_percent_numerator(power * 100.0)) / 100.0);
    return percent_two(power * 100.0);
}

// An empty function means no translation, and the text comes back as it is.
std::string tr_or_same(const std::function<std::string(std::string_view)> &tr, std::string_view text) {
    return tr ? tr(text) : std::string(text);
}

} // namespace

std::string_view element_icon(std::string_view element) {
    for (const ElementIcon &e : ELEMENT_ICONS)
        if (e.element == element)
            return e.icon;
    return "";
}

Color grade_rim(int64_t form) {
    // Forms outside 0 to 7 take the nearest end colour, so GRADE_RIMS must hold at least eight
    // entries.
    return GRADE_RIMS[size_t(std::clamp<int64_t>(form, 0, 7))];
}

// Looks for an exact role match and passes over rows with an empty role, so an empty role never
// matches by accident. Anything unmatched gets the last row, which means the table must not be
// empty and its fallback must stay last.
const RoleText &role_text(std::string_view role) {
    for (const RoleText &row : ROLE_TEXTS)
        if (!row.role.empty() && row.role == role)
            return row;
    return ROLE_TEXTS.back();
}

std::string_view role_name(std::string_view role) {
    return role_text(role).name;
}

std::string_view role_icon(std::string_view role) {
    return role_text(role).icon;
}

// Takes a fraction, not a percent. Whole values and those from 10 up lose their decimals, the rest
// go through with up to two: 0.125 becomes "13%", 0.07 becomes "7%", and 0.0525 keeps its 5.25.
std::string _pct(double power) {
    const double v = power * 100.0;
    if (v >= 10.0 || near_whole(v))
        return whole_text(v) + "%";
    return trimmed_decimal(v, 2) + "%";
}

// Unlike _pct, this takes a value already in percent. Zero and values from 100 up are rounded to
// whole numbers, so 100.4 reads "100%"; the others are given one decimal.
std::string stat_pct(double percent) {
    if (percent >= 100.0 || std::fabs(percent) < TOLERANCE)
        return whole_text(percent) + "%";
    return trimmed_decimal(percent, 1) + "%";
}

// Swaps the plain spaces around a slash or middle dot for no-break spaces, so a line cannot wrap
// beside the separator. Other bytes are copied unchanged, which keeps multi-byte characters
// intact.
std::string _glue(std::string_view text) {
    static constexpr std::string_view NBSP = "\xC2\xA0";
    std::string out;
    // Each replaced separator grows by two bytes, so the spare 8 covers four of them; more only
    // cost a reallocation.
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, " / ") == 0) {
            out.append(NBSP).append("/").append(NBSP);
            i += 3;
        } else if (text.compare(i, 4, " \xC2\xB7 ") == 0) {
            // The middle dot is two bytes in UTF-8, so this separator spans four bytes, not three.
            out.append(NBSP).append("\xC2\xB7").append(NBSP);
            i += 4;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

std::string _number(double value) {
    if (near_whole(value))
        return whole_text(value);
    return fill("%s", {value});
}

std::string main_uid(const Dict &entry) {
    const std::string base = json::text(json::rec(entry, "mastery"), "base_uid");
    return base.empty() ? json::text(entry, "id") : base;
}

// The instance held in the view wins; the runtime's record, looked up by the entry's id, is used
// only when the view has no object under the main uid.
Dict main_record(const BoundLanterns &runtime, const Dict &entry, const Dict &view) {
    const Value *found = json::rec(view, "instances").if_contains(main_uid(entry));
    if (found && found->is_object())
        return found->get_object();
    return runtime._record(json::text(entry, "id"));
}

double card_power(const BoundLanterns &runtime, const Dict &entry, const Dict &view, const Dict &record,
                  std::string_view uid) {
    const Value *definition = runtime.definitions().if_contains(json::text(entry, "id"));
    // Without a definition there is no rule to evaluate, so the power is zero.
    if (!definition || !definition->is_object())
        return 0.0;
    const List &slots = json::list(view, "slots");
    // Only the uid in the first slot counts as partner. The test for an empty uid stops a blank
    // slot from matching a record that has no uid.
    const bool partner = !slots.empty() && slots.front().is_object() && !uid.empty() &&
                         json::text(slots.front().get_object(), "uid") == uid;
    return spirit_role_rules::value(definition->get_object(), record, partner,
                                    spirit_role_rules::development_of(runtime.content()));
}

// A null record means the main copy of the entry. The uid and the record must describe the same
// copy, because the uid decides the partner flag while the record supplies the growth.
CardStat card_stat(const BoundLanterns &runtime, const Dict &entry, const Dict &view, const Dict *record) {
    const std::string uid = record ? json::text(*record, "uid") : main_uid(entry);
    const Dict shown = record ? *record : main_record(runtime, entry, view);
    const RoleText &row = role_text(json::text(entry, "role"));
    double power = card_power(runtime, entry, view, shown, uid);
    CardStat stat{std::string(row.icon), ""};
    // For these roles the power is a time in seconds, so it skips the sign and the percent
    // conversion.
    if (row.seconds) {
        stat.text = fill("%s s", {trimmed_decimal(power, 1)});
        return stat;
    }
    // Puts the power through the HP cut maths and back to a fraction for _pct. A numerator of 1250
    // gives 0.125, which the card shows as 13% while the sentence shows 12.50%.
    if (row.hp_cut)
        power = double(reference_math::hp_percent_numerator(power * 100.0)) / 10000.0;
    stat.text = std::string(row.sign) + _pct(power);
    return stat;
}

std::string _description(std::string_view role, double power) {
    const RoleText &row = role_text(role);
    if (row.role.empty() || row.role == "support")
        return std::string(row.sentence);
    // The sentence takes two times, the second half the first: a power of 6 fills in 6 and 3.
    if (row.seconds)
        return fill(row.sentence, {power, power * 0.5});
    return fill(row.sentence, {sentence_percent(row, power)});
}

std::string _short_effect(const BoundLanterns &runtime, const Dict &entry, const Dict &view,
                          const std::function<std::string(std::string_view)> &tr) {
    const RoleText &row = role_text(json::text(entry, "role"));
    if (row.role.empty() || row.role == "support")
        return tr_or_same(tr, "Equip to activate");
    const std::string uid = main_uid(entry);
    const double power = card_power(runtime, entry, view, main_record(runtime, entry, view), uid);
    // Translation comes before filling, so tr receives the fixed template with its placeholders,
    // not a text that changes with each power.
    const std::string line = tr_or_same(tr, row.short_line);
    if (row.seconds)
        return fill(line, {power, power * 0.5});
    const std::string percent = sentence_percent(row, power);
    // Periodic roles have a second placeholder for the interval, which comes from the definition
    // and falls back to 0 without one.
    if (row.period) {
        const Value *definition = runtime.definitions().if_contains(json::text(entry, "id"));
        const double period = definition && definition->is_object()
                                  ? json::num(definition->get_object(), "period_seconds")
                                  : 0.0;
        return fill(line, {percent, _number(period)});
    }
    return fill(line, {percent});
}

Dict _rule_args(const BoundLanterns &runtime) {
    return help_sheet::spirit_args(runtime);
}

Button *_help(ScreenHost &host, VBoxContainer &box, const std::string &page, const Dict &args,
              std::function<void()> back) {
    Button *button = help_sheet::button(host, box, page, std::move(back), args, "SpiritInformation");
    if (button)
        button->accessible_name = "Spirit rules and conditions";
    return button;
}

void _add_action(ScreenHost &host, VBoxContainer &box, std::unique_ptr<Button> button,
                 std::function<void()> action) {
    // A BACK button never reaches the box: its action becomes the window's back handler and the
    // button is destroyed on return. With no action, the current handler is left alone.
    if (button->text() == "BACK") {
        if (action)
            host.modals().set_modal_back(std::move(action));
        return;
    }
    if (action)
        button->pressed.connect(std::move(action));
    // Actions sit two to a row. Only the box's last child is considered, so three actions in a row
    // make rows of two and one, and any other widget added between them starts a new row.
    HBoxContainer *line = nullptr;
    if (box.child_count() > 0)
        if (auto *last = dynamic_cast<HBoxContainer *>(box.child(box.child_count() - 1)))
            if (last->name() == ACTIONS_NAME && last->child_count() < 2)
                line = last;
    if (!line) {
        line = box.make_child<HBoxContainer>(ACTIONS_NAME);
        line->add_theme_constant_override("separation", 8);
    }
    button->set_custom_minimum_size({0, ACTION_MIN_H});
    button->set_h_size_flags(EXPAND_FILL);
    button->add_theme_font_size_override("font_size", 22);
    line->add_child(std::move(button));
}

void _style(ScreenHost &host, VBoxContainer &box) {
    ScreenHost *h = &host;
    const NodeRef ref(&box);
    // The work waits until later, when the box may already be gone, so it is held through a
    // NodeRef and not a plain pointer. The host is a plain pointer and must outlive the pending
    // call.
    screen_pass::later(ref, "spirit_style_pending", [h, ref](Node &) {
        auto *surface = ref.as<Control>();
        // A window replaced before the end of the frame keeps the look it was built with.
        if (!surface || !surface->inside_tree() || surface->queued_for_freeing() ||
            h->modals().modal_box() != surface)
            return;
        relic_menu_controls::apply_now(*surface);
        skills_density_layout::apply(*surface);
    });
}

void _finish(ScreenHost &host, const Dict &result) {
    const std::string message = json::text(result, "message");
    // The view is shown again whether or not there is a message, and before the toast is raised.
    show(host);
    if (!message.empty())
        host.feedback()._toast_message(message);
}

Button *_act(ScreenHost &host, HBoxContainer &row, const std::string &text, const std::string &name,
             std::function<void()> action, bool primary, float width) {
    auto button = widgets::small_button(host.kit(), text, std::move(action), primary, width, ACT_H);
    button->set_name(name);
    button->add_theme_font_size_override("font_size", 22);
    ally_menu_kit::keep_caption(*button);
    // The pointer is taken before the move, since the row owns the button afterwards. It stays
    // valid only while the row keeps the button.
    Button *made = button.get();
    row.add_child(std::move(button));
    return made;
}

const List &tier_names(const BoundLanterns &runtime) {
    return json::list(json::rec(runtime.content(), "catalogue_parity"), "tiers");
}

// Here grade is a zero-based index into tiers. A grade outside the list, or an entry that is not
// text, shows the number itself: grade 5 with five tiers reads "5". The sign is tested before the
// cast to size_t, which would turn a negative into a huge index.
std::unique_ptr<Label> _opens_label(ScreenHost &host, const List &tiers, int64_t grade) {
    const std::string tier = grade >= 0 && size_t(grade) < tiers.size() && tiers[size_t(grade)].is_string()
                                 ? ui_kit::tr_text(host, tiers[size_t(grade)].get_string())
                                 : fill("%d", {grade});
    auto label = ui_kit::plain_label(host, fill(ui_kit::tr_text(host, "Opens at %s"), {tier}), 18,
                                     grade_rim(grade).lightened(0.2f));
    label->set_name("SpiritOpensAt");
    label->set_horizontal_alignment(TextAlign::Right);
    return label;
}

// An unknown key yields zero, not an error.
double EquipStats::of(std::string_view key) const {
    return key == "attack"   ? attack
           : key == "health" ? health
           : key == "gold"   ? gold
           : key == "xp"     ? xp
                             : 0.0;
}

// An empty table or record returns the default stats. Otherwise bond, form and step are worked out
// once and shared by all four percentages, so the figures rest on the same state.
EquipStats equip_stats(const BoundLanterns &runtime, const Dict &state, const Dict &record, bool partner,
                       bool preview) {
    EquipStats out;
    const spirit_stats::Table &table = spirit_stats::doc(runtime.data());
    if (table.columns.empty() || record.empty())
        return out;
    const Value *definition = runtime.definitions().if_contains(json::text(record, "id"));
    const std::string element =
        definition && definition->is_object() ? json::text(definition->get_object(), "element") : "";
    const Dict bonds = companions_v2::totals(companions_v2::doc(runtime.data()), state);
    // The bond total is keyed by element, so "fire" would read "spirit_bond:fire"; no element or
    // no entry means no bonus.
    const double bond = element.empty() ? 0.0 : json::num(bonds, "spirit_bond:" + element, 0.0);
    const int64_t form = spirit_role_rules::evolution_of(record);
    const int64_t step = BoundLanterns::grade_awakening(record);
    out.attack = spirit_stats::percent(table, record, "attack", partner, bond, form, step, preview);
    out.health = spirit_stats::percent(table, record, "health", partner, bond, form, step, preview);
    out.gold = spirit_stats::percent(table, record, "gold", partner, bond, form, step, preview);
    out.xp = spirit_stats::percent(table, record, "xp", partner, bond, form, step, preview);
    return out;
}

// Changes a local copy of the record to look as it would at the given grade. Rarity runs from 1 to
// 5 and the stage stays one below it: grade 7 gives rarity 5 and stage 4.
Dict preview_record(const BoundLanterns &runtime, std::string_view id, int64_t grade) {
    Dict record = runtime._record(id);
    const int64_t rarity = std::clamp<int64_t>(grade, 1, 5);
    record["rarity"] = rarity;
    record["evolution_stage"] = rarity - 1;
    return record;
}

// The uid must be among the view's instances as well as in a slot; a slot naming an absent
// instance does not count.
bool _in_slot(const Dict &view, std::string_view uid) {
    if (uid.empty() || !json::rec(view, "instances").contains(uid))
        return false;
    for (const Value &slot : json::list(view, "slots"))
        if (slot.is_object() && json::text(slot.get_object(), "uid") == uid)
            return true;
    return false;
}

// Grades count from 1 here, so grade 1 reads index 0, and values outside 1 to 5 take the nearest
// end.
std::string_view inv_tier(int64_t grade) {
    return INV_TIERS[size_t(std::clamp<int64_t>(grade, 1, 5) - 1)];
}

Color inv_color(int64_t grade) {
    return INV_COLORS[size_t(std::clamp<int64_t>(grade, 1, 5) - 1)];
}

// One cycle is the frames followed by CLIP_REST ticks, during which cell 0 is held. With 4 frames,
// ticks 0 to 3 show cells 0 to 3, then the rest begins. The tick must not be negative, because %
// keeps its sign.
int64_t clip_cell(int64_t tick, int64_t frames) {
    if (frames <= 0)
        return 0;
    const int64_t at = tick % (frames + CLIP_REST);
    return at < frames ? at : 0;
}

} // namespace bound_lanterns_ui
