#pragma once
// A skill's full rules cut into one card per sentence. `clauses` splits the rules text at sentence
// ends that a capital letter follows and at line breaks; `build_brief` lays out the skill's art with
// its one-line summary and `build_details` the numbered rule rows. The skill detail window uses both.

#include <string>
#include <string_view>
#include <vector>

class Control;
class HBoxContainer;
class ScreenHost;
class VBoxContainer;

namespace skill_rules_cards_ui {

inline constexpr const char *PASSIVE_GLYPH = "assets/presentation/ui/icons_px/glyph_skills.png";

// The clauses of a rules text in order, untrimmed; none for an empty text.
std::vector<std::string> clauses(std::string_view text);
// "SkillRulesBrief": the skill's art and its summary, added to `parent`.
HBoxContainer *build_brief(ScreenHost &host, Control &parent, std::string_view id);
// "SkillRulesDetails": "FULL RULES" and a row per clause of the skill's full rules, added to `parent`.
VBoxContainer *build_details(ScreenHost &host, Control &parent, std::string_view id);

} // namespace skill_rules_cards_ui
