/*
 * Turns a skill's rules text into interface rows: a brief with art and summary, and a detail
 * column with one row per clause. `build_details` fetches the full description, has `clauses` cut
 * it up and trims each piece as it becomes a label. Both builders add their nodes straight to the
 * given parent and return a pointer to what they added, so the parent's tree owns it.
 */
#include "screens/skills/skill_rules_cards_ui.h"

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "screens/skills/skill_brief_ui.h"
#include "ui/element_matchup_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

namespace skill_rules_cards_ui {

namespace {

// A fixed ASCII set that does not depend on the locale; the bytes of a multi-byte UTF-8 character
// match none of it.
bool rules_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view rules_trim(std::string_view s) {
    while (!s.empty() && rules_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && rules_space(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Works in two passes: the first copies the text and puts a line break at each sentence end, the
// second cuts at line breaks. "Deals 1.5 damage. Burns foes." gives "Deals 1.5 damage." and "Burns
// foes."; the point in 1.5 has no white space after it and does not split.
std::vector<std::string> clauses(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Dropping carriage returns turns a "\r\n" line end into a single break.
        if (c == '\r')
            continue;
        joined.push_back(c);
        if (c != '.' && c != '!' && c != '?')
            continue;
        // A run of white space after a sentence end, then a capital letter: a new clause.
        size_t j = i + 1;
        while (j < text.size() && (rules_space(text[j]) || text[j] == '\r'))
            ++j;
        // The first test demands at least one white space character. Only A to Z count as
        // capitals, so a sentence opening with a digit or an accented letter stays joined to the
        // one before.
        if (j > i + 1 && j < text.size() && text[j] >= 'A' && text[j] <= 'Z') {
            joined.push_back('\n');
            // The loop's own increment then lands on the capital, so the skipped white space is
            // replaced by the break and not copied.
            i = j - 1;
        }
    }
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= joined.size()) {
        size_t end = joined.find('\n', start);
        if (end == std::string::npos)
            end = joined.size();
        // Neighbouring breaks and a break at either end leave empty pieces, which are not kept.
        if (end > start)
            out.emplace_back(joined.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

HBoxContainer *build_brief(ScreenHost &host, Control &parent, std::string_view id) {
    auto *row = parent.make_child<HBoxContainer>("SkillRulesBrief");
    row->add_theme_constant_override("separation", 12);
    auto *art = row->make_child<SkillIcon>("SkillRulesArt");
    art->set_skill(std::string(id));
    const GameState *game = host.session().game();
    // Without a game or a catalogue row the art is still built, with an empty rarity.
    const auto *skill = game ? catalogue_skill_runtime::find(*game, id) : nullptr;
    art->set_presentation(host.session()._skill_presentation_element(id),
                          skill ? skill->rarity : std::string());
    const float side = float(skills_density_layout::ART_DP);
    art->set_custom_minimum_size({side, side});
    art->set_v_size_flags(SizeFlags{Place::Center, false});
    art->set_mouse_filter(MouseFilter::Ignore);
    Label *summary = element_matchup_ui::label(host, skill_brief_ui::summary(host, id), *row, 14);
    summary->set_name("SkillRulesSummary");
    summary->set_auto_translate(AutoTranslate::Off);
    summary->set_autowrap(TextWrap::Word);
    summary->set_h_size_flags(EXPAND_FILL);
    return row;
}

VBoxContainer *build_details(ScreenHost &host, Control &parent, std::string_view id) {
    auto *column = parent.make_child<VBoxContainer>("SkillRulesDetails");
    column->add_theme_constant_override("separation", 8);
    Label *heading = element_matchup_ui::label(host, "FULL RULES", *column, 16);
    heading->set_name("SkillRulesHeading");
    heading->set_font_color(ui_kit::GOLD);
    heading->set_autowrap(TextWrap::Word);
    const std::vector<std::string> parts = clauses(skill_brief_ui::full_description(host, id));
    for (size_t k = 0; k < parts.size(); ++k) {
        const int64_t n = int64_t(k);
        auto *row = column->make_child<HBoxContainer>(fill("SkillRulesClauseRow_%d", {n}));
        row->add_theme_constant_override("separation", 8);
        auto icon =
            std::make_unique<element_matchup_ui::AffinityBadge>(16.0f, fill("SkillRulesClauseIcon_%d", {n}));
        icon->set_v_size_flags(SizeFlags{Place::Begin, false});
        icon->set_mouse_filter(MouseFilter::Ignore);
        icon->show_picture(PASSIVE_GLYPH);
        row->add_child(std::move(icon));
        // `clauses` leaves the blanks around the text's own line breaks in place, so they are cut
        // off here.
        Label *clause = element_matchup_ui::label(host, std::string(rules_trim(parts[k])), *row, 14);
        clause->set_name(fill("SkillRulesClause_%d", {n}));
        clause->set_auto_translate(AutoTranslate::Off);
        clause->set_autowrap(TextWrap::Word);
        clause->set_h_size_flags(EXPAND_FILL);
    }
    return column;
}

} // namespace skill_rules_cards_ui
