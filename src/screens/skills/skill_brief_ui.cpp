/*
 * Turns a catalogue row and a level into translated player text. `describe` and `brief` both find
 * the row, get its coefficient from `coefficient_at` and pick a pattern by effect. The long
 * sentence is built in order: `opening` gives the timing, `body` joins the effect to it, the Mana
 * cost follows, and `cjk_tidy` runs last over the joined text. `full_description` adds the level
 * line to that. The `ScreenHost` versions fetch the database, language and rank from the host and
 * forward them. No state is kept between calls, and a missing row or database gives an empty
 * string.
 */
#include "screens/skills/skill_brief_ui.h"

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <cmath>

namespace skill_brief_ui {

namespace {

namespace cat = catalogue_skill_runtime;
using Effect = cat::Effect;
using Trigger = cat::Trigger;

std::string tr_text(const TranslationService *tr, std::string_view text) {
    return tr ? tr->tr(text) : std::string(text);
}

// A pattern translated, then filled.
std::string say(const TranslationService *tr, std::string_view pattern,
                std::initializer_list<FormatArg> args) {
    // The pattern is translated before filling, so the lookup sees the constant English text and
    // not one with numbers in it. Arguments go in as they are: a word such as a stat or element
    // name must be translated by the caller first.
    return fill(tr_text(tr, pattern), args);
}

template <size_t N>
std::string_view look_up(const std::array<std::pair<std::string_view, std::string_view>, N> &table,
                         std::string_view key, std::string_view fallback) {
    for (const auto &[k, v] : table)
        if (k == key)
            return v;
    return fallback;
}

// Bridges the enum to the keys of STAT_TEXT. A new buff effect needs an entry here, in `is_buff`
// and in STAT_TEXT; if this one is missed, the sentence prints with an empty stat name.
std::string_view effect_key(Effect effect) {
    switch (effect) {
    case Effect::BuffAttack:
        return "buff_attack";
    case Effect::BuffAttackSpeed:
        return "buff_attack_speed";
    case Effect::BuffMoveSpeed:
        return "buff_move_speed";
    default:
        return "";
    }
}

bool is_buff(Effect effect) {
    return effect == Effect::BuffAttack || effect == Effect::BuffAttackSpeed ||
           effect == Effect::BuffMoveSpeed;
}

// Null when the catalogue is absent or has no such id. A non-null row therefore also proves that
// `db.catalogue_skills` is set, which is why the body builders read its `rules` without checking
// again.
const cat::Row *row_of(const ContentDB &db, std::string_view id) {
    return db.catalogue_skills ? db.catalogue_skills->find(id) : nullptr;
}

// The timing phrase that begins the sentence. A game replaces the row's value for Cooldown and
// AttackCount alone; the other triggers print the catalogue number even when a game is given.
std::string opening(const cat::Row &row, const TranslationService *tr, const GameState *game) {
    double value = row.trigger_value;
    if (game && row.trigger == Trigger::Cooldown)
        value = game->skill_cooldown(row.id);
    else if (game && row.trigger == Trigger::AttackCount)
        value = double(game->skill_required_strikes(row.id));
    switch (row.trigger) {
    case Trigger::Cooldown:
    case Trigger::RecordRelease:
        return say(tr, "Every %s s", {amount(value)});
    case Trigger::AttackCount:
        // The pattern takes a whole number, so a fractional count is rounded down: 4.5 reads as 4.
        return say(tr, "Every %d basic attacks", {std::floor(value)});
    case Trigger::TimeRamp:
        return say(tr, "Every %s s in battle", {amount(value)});
    case Trigger::DelayedCooldown:
        return say(tr, "First after %s s, then every %s s", {amount(row.initial_delay), amount(value)});
    case Trigger::AlwaysOn:
        return tr_text(tr, "While equipped");
    }
    return "";
}

// Builds the sentence piece by piece. With the opening "Every 8 s", c = 120, fire, area "nearest",
// range 3 and 3 hits it gives "Every 8 s: 120% ATK Fire damage to the nearest enemy (range 3), 3
// hits."
std::string damage_body(const ContentDB &db, const cat::Row &row, const TranslationService *tr,
                        const std::string &open, double c) {
    std::string target;
    // Tested before the table because this area needs its count and has no AREA_TEXT entry;
    // without the branch it would fall through to the "nearest enemies" wording. Areas in the
    // table print no count.
    if (row.area == "random_strikes")
        target = say(tr, "%d strikes on random enemies in range", {row.targets});
    else if (const std::string_view area = look_up(AREA_TEXT, row.area, ""); !area.empty())
        target = tr_text(tr, area);
    else
        target = say(tr, "up to %d nearest enemies", {row.targets});
    if (row.range > 0.0)
        target += " " + say(tr, "(range %s)", {amount(row.range)});
    // "% ATK" has a single percent sign because it is passed as an argument and never filled as a
    // pattern; the patterns themselves write "%%".
    std::string text =
        say(tr, "%s: %s %s damage to %s",
            {open, amount(c) + tr_text(tr, "% ATK"), tr_text(tr, element_name(row.element)), target});
    // A ramp sets the hit count by its number of entries and overrides `hits`: a ramp of four
    // entries reads ", over 4 hits". A single hit is not mentioned.
    const int64_t hits = row.ramp.empty() ? row.hits : int64_t(row.ramp.size());
    if (hits > 1)
        text += say(tr, row.ramp.empty() ? ", %d hits" : ", over %d hits", {hits});
    // This stop is added untranslated, whatever the language; `cjk_tidy` later turns it into the
    // full-width one where the text before it calls for that.
    text += ".";
    // `chance` is a fraction, so 0.25 prints as 25%.
    if (row.control)
        text += " " + say(tr, "%s%% chance to stop them for %s s (bosses a quarter).",
                          {amount(row.control->chance * 100.0), amount(row.control->seconds)});
    const int64_t limit = db.catalogue_skills->rules.strike_limit_per_target;
    if (row.area == "random_strikes" && limit > 0)
        text += " " + say(tr, "One enemy takes at most %d of them.", {limit});
    // Tied to the id and not read from a row field, so the sentence does not follow changes to the
    // row's numbers.
    if (row.id == "skill_s40")
        text += " " + tr_text(tr, "The last strike lands double.");
    if (row.movement == "dash")
        text += " " + say(tr, "Each strike dashes forward up to range %s, also between groups.",
                          {amount(row.range)});
    return text;
}

// The order of the branches matters: stacking wins over AlwaysOn, and both come before the timed
// forms, which print a duration.
std::string buff_body(const ContentDB &db, const cat::Row &row, const TranslationService *tr,
                      const std::string &open, double c) {
    const std::string stat = tr_text(tr, look_up(STAT_TEXT, effect_key(row.effect), ""));
    std::string text;
    if (row.stacking)
        text = say(tr, "%s: +%s%% %s, stacking up to %d times this battle.",
                   {open, amount(c), stat, db.catalogue_skills->rules.stack_cap});
    else if (row.trigger == Trigger::AlwaysOn)
        text = say(tr, "While equipped: +%s%% %s.", {amount(c), stat});
    else if (row.id == "skill_s33")
        text = say(tr, "%s: up to +%s%% %s for %s s, more the lower your HP.",
                   {open, amount(c * 100.0), stat, amount(row.duration_seconds)});
    else
        text = say(tr, "%s: +%s%% %s for %s s.", {open, amount(c), stat, amount(row.duration_seconds)});
    if (row.id == "skill_s41" || row.id == "skill_s43")
        text += " " + tr_text(tr, "Costs half of current HP.");
    return text;
}

// Damage and buffs go to their own builders first, so the switch has no case for them. An effect
// without a case gives an empty body.
std::string body(const ContentDB &db, const cat::Row &row, const TranslationService *tr,
                 const std::string &open, double c) {
    if (row.effect == Effect::Damage)
        return damage_body(db, row, tr, open, c);
    if (is_buff(row.effect))
        return buff_body(db, row, tr, open, c);
    switch (row.effect) {
    case Effect::ManaRegen:
        return say(tr, "%s: restore %s Mana.", {open, amount(c)});
    case Effect::HpRegen:
        // Healing coefficients are in tenths of a percent: 150 prints as 15%. `brief` and `scaled`
        // divide by 10 as well.
        return say(tr, "%s: restore %s%% of max HP.", {open, amount(c / 10.0)});
    case Effect::Restore:
        return say(tr, "%s: restore %s%% of max HP and 30%% of max Mana.", {open, amount(c / 10.0)});
    case Effect::Dodge:
        return say(tr, "%s: dodge every attack for %s s.", {open, amount(c)});
    case Effect::Recharge:
        return say(tr, "%s: the other equipped skills recharge %s%% of their wait.", {open, amount(c)});
    case Effect::RecordRelease:
        return say(
            tr,
            "%s: record the damage you deal for %s s, then release %s%% of it on every enemy in range. "
            "Press again to release early.",
            {open, amount(db.catalogue_skills->rules.record_seconds), amount(c)});
    case Effect::StatMultiplier:
        return say(tr, "Always active, no slot needed: +%s%% ATK and HP.", {amount(c)});
    default:
        return "";
    }
}

// The code point that ends `text` before `end`, or 0.
char32_t last_code_point(std::string_view text, size_t end) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, then accepts the
    // sequence if its length matches that lead. For "る", bytes E3 82 8B, the lead announces three
    // bytes and the result is 0x308B. A mismatch gives 0.
    size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    // Happens when `end` is 0, with nothing before it.
    if (start == end)
        return 0;
    // Goes through unsigned char because plain char may be signed, and a byte above 0x7F would
    // then widen to a huge value.
    const auto b = [&](size_t i) { return char32_t(static_cast<unsigned char>(text[i])); };
    const char32_t lead = b(start);
    const size_t n = end - start;
    if (lead < 0x80)
        return n == 1 ? lead : 0;
    if ((lead & 0xE0) == 0xC0 && n == 2)
        return ((lead & 0x1F) << 6) | (b(start + 1) & 0x3F);
    if ((lead & 0xF0) == 0xE0 && n == 3)
        return ((lead & 0x0F) << 12) | ((b(start + 1) & 0x3F) << 6) | (b(start + 2) & 0x3F);
    if ((lead & 0xF8) == 0xF0 && n == 4)
        return ((lead & 0x07) << 18) | ((b(start + 1) & 0x3F) << 12) | ((b(start + 2) & 0x3F) << 6) |
               (b(start + 3) & 0x3F);
    return 0;
}

// True for kana, Han ideographs and closing full-width or corner brackets. Latin letters and
// digits are false, so a sentence ending in "5 s." keeps its ASCII stop.
bool closes_cjk(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || c == 0xFF09 || c == 0xFF3D || c == 0xFF5D || c == 0x300D ||
           c == 0x300F || c == 0x3011;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The search resumes after the inserted text, so a replacement that contains `from` is not matched
// again. `from` must not be empty, or the loop would not end.
void replace_all(std::string &text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string_view element_name(std::string_view element) {
    return look_up(ELEMENT_NAME, element, "Neutral");
}

std::string_view icon(std::string_view metric) {
    return look_up(ICONS, metric, "");
}

std::string amount(double value) {
    return trimmed_decimal(value, 2);
}

// Runs `cjk_tidy` once on the finished text, since the spaces and stops it corrects come from
// joining the pieces.
std::string describe(const ContentDB &db, const TranslationService *tr, std::string_view id, int64_t lvl,
                     const GameState *game) {
    const cat::Row *row = row_of(db, id);
    if (!row)
        return "";
    const double c = cat::coefficient_at(*row, lvl);
    std::string text = body(db, *row, tr, opening(*row, tr, game), c);
    // An always-on skill shows no Mana cost, even if its row holds one.
    if (row->mp_cost > 0.0 && row->trigger != Trigger::AlwaysOn)
        text += " " + say(tr, "%s Mana.", {amount(row->mp_cost)});
    return cjk_tidy(text, tr);
}

// Works from the row and level alone, so effective cooldowns play no part. RecordRelease and
// StatMultiplier leave out the element, and an effect without a case shows just the element.
std::string brief(const ContentDB &db, const TranslationService *tr, std::string_view id, int64_t lvl) {
    const cat::Row *row = row_of(db, id);
    if (!row)
        return "";
    const double c = cat::coefficient_at(*row, lvl);
    const std::string head = tr_text(tr, element_name(row->element));
    if (is_buff(row->effect))
        return say(tr, "%s · +%s%% %s",
                   {head, amount(row->id == "skill_s33" ? c * 100.0 : c),
                    tr_text(tr, look_up(STAT_TEXT, effect_key(row->effect), ""))});
    switch (row->effect) {
    case Effect::Damage:
        return say(tr, "%s · %s%% ATK", {head, amount(c)});
    case Effect::Dodge:
        return say(tr, "%s · Dodge %s s", {head, amount(c)});
    case Effect::ManaRegen:
        return say(tr, "%s · +%s Mana", {head, amount(c)});
    case Effect::HpRegen:
    case Effect::Restore:
        return say(tr, "%s · Heal %s%% HP", {head, amount(c / 10.0)});
    case Effect::Recharge:
        return say(tr, "%s · Recharge %s%%", {head, amount(c)});
    case Effect::RecordRelease:
        return say(tr, "Record · Release %s%%", {amount(c)});
    case Effect::StatMultiplier:
        return say(tr, "+%s%% ATK · HP", {amount(c)});
    default:
        return head;
    }
}

// Uses the same units as the sentences, so a gain can be read against them: a per-level value of 5
// is "0.5% of max HP" for a heal and "5%" for damage.
std::string scaled(const cat::Row &row, double value, const TranslationService *tr) {
    switch (row.effect) {
    case Effect::HpRegen:
    case Effect::Restore:
        return say(tr, "%s%% of max HP", {amount(value / 10.0)});
    case Effect::Dodge:
        return say(tr, "%s s", {amount(value)});
    case Effect::ManaRegen:
        return say(tr, "%s Mana", {amount(value)});
    default:
        return say(tr, "%s%%", {amount(row.id == "skill_s33" ? value * 100.0 : value)});
    }
}

std::string cjk_tidy(std::string_view text, const TranslationService *tr) {
    std::string out(text);
    const std::string_view locale = tr ? std::string_view(tr->locale()) : std::string_view();
    if (!locale.starts_with("ja") && !locale.starts_with("zh"))
        return out;
    // A translated piece may already end in "。" before the builder adds its "."; this removes the
    // doubled stop before single ones are examined.
    replace_all(out, "。.", "。");
    // A stop counts as a sentence end if it is last or followed by whitespace, so the point in
    // "2.5" stays. The character before it must also pass `closes_cjk`.
    for (size_t at = out.find('.'); at != std::string::npos; at = out.find('.', at + 1)) {
        const bool ends = at + 1 == out.size() || is_space(out[at + 1]);
        if (ends && closes_cjk(last_code_point(out, at))) {
            out.replace(at, 1, "。");
            // "。" takes three bytes; adding 2 here and 1 in the loop step moves past it.
            at += 2;
        }
    }
    // Full-width marks carry their own spacing, so spaces after them are removed. "（" is missing
    // here and "：" and "）" are missing from the next list: each list covers one side of a mark.
    for (std::string_view mark : {"。", "、", "，", "：", "）"})
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            const size_t after = at + mark.size();
            size_t end = after;
            while (end < out.size() && out[end] == ' ')
                ++end;
            out.erase(after, end - after);
        }
    for (std::string_view mark : {"（", "。", "、", "，"})
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
            size_t start = at;
            while (start > 0 && out[start - 1] == ' ')
                --start;
            out.erase(start, at - start);
            // The erase moved the mark left to `start`; searching on from the old position could
            // skip a following mark.
            at = start;
        }
    return out;
}

int64_t _rank(const ScreenHost &host, std::string_view id) {
    const GameState *game = host.session().game();
    if (!game)
        return 1;
    // The outer max lifts a stored 0 or negative rank to 1, so the texts are not computed below
    // level 1.
    return std::max<int64_t>(1, json::whole(json::rec(game->state(), "skill_ranks"), id, 1));
}

namespace {
// Null without a UI context, which makes the texts fall back to English.
const TranslationService *host_language(const ScreenHost &host) {
    const UiContext *u = host.ui();
    return u ? u->translations() : nullptr;
}
} // namespace

std::string summary(const ScreenHost &host, std::string_view id) {
    return host.session().db() ? brief(*host.session().db(), host_language(host), id, _rank(host, id))
                               : std::string();
}

std::string full_description(const ContentDB &db, const TranslationService *tr, std::string_view id,
                             int64_t lvl) {
    const cat::Row *row = row_of(db, id);
    if (!row)
        return "";
    // No game is passed, so the cooldown and strike count are the catalogue's.
    std::string text = describe(db, tr, id, lvl) + "\n\n";
    // A cap of 0 or less means no cap. At the cap the gain is left out: with cap 10, level 9 reads
    // "Lv. 9. Each level adds 5%." and level 10 reads "Lv. 10".
    if (row->value_level_cap > 0 && lvl >= row->value_level_cap)
        return text + say(tr, "Lv. %d", {lvl});
    return text + say(tr, "Lv. %d. Each level adds %s.", {lvl, scaled(*row, row->per_level_percent, tr)});
}

std::string full_description(const ScreenHost &host, std::string_view id) {
    return host.session().db()
               ? full_description(*host.session().db(), host_language(host), id, _rank(host, id))
               : std::string();
}

} // namespace skill_brief_ui
