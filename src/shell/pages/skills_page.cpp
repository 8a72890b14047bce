// The skills page, route 2: the heading with the Wraithkin, Refine and Mastery entries and the Skill
// Lore strip, then the element grid of every catalogue skill.

#include "base/format.h"
#include "base/log.h"
#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/companions/familiars_ui.h"
#include "screens/skills/skill_element_grid.h"
#include "screens/skills/skill_grounds_ui.h"
#include "screens/skills/skill_mastery_ui.h"
#include "shell/route_pages.h"
#include "skills/skill_proficiency.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/locked_entry.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"

#include <cmath>

namespace {

// Builds the skills page from the top down, stopping early when the data it needs is absent. The
// heading needs nothing, the entry buttons and the grid need a game with non-empty state, and the
// lore strip also needs the content database. Each entry button is made detached with a press
// action that does nothing, is given its real action by the caller, and is then moved into the
// row.
std::unique_ptr<Button> skills_entry(ScreenHost &host, const char *caption, const char *name) {
    auto entry = widgets::small_button(
        host.kit(), caption, [] {}, false, 0, ui_kit::CONTROL_SM);
    entry->set_name(name);
    entry->set_h_size_flags(EXPAND_FILL);
    return entry;
}

void skills_heading(ScreenHost &host, VBoxContainer &page, GameState &game) {
    auto *entries = page.make_child<HBoxContainer>("SkillsHeadingEntries");
    entries->add_theme_constant_override("separation", 8);
    // The press handlers copy this pointer, not the host, so the host must outlive the buttons.
    ScreenHost *h = &host;
    auto wraithkin = skills_entry(host, "Wraithkin", "SkillsWraithkin");
    wraithkin->pressed.connect([h] { familiars_ui::show(*h); });
    entries->add_child(std::move(wraithkin));
    auto refine = skills_entry(host, "Refine", "SkillsRefine");
    refine->pressed.connect([h] { skill_grounds_ui::show(*h); });
    entries->add_child(std::move(refine));
    auto mastery = skills_entry(host, "Mastery", "SkillsMastery");
    // The gate receives the opener instead of a direct connection to the press signal. It must run
    // before the move below, which leaves the local pointer null.
    locked_entry::gate(host, *mastery, "skill_mastery", [h] { skill_mastery_ui::show(*h); });
    entries->add_child(std::move(mastery));

    const ContentDB *db = host.session().db();
    // Without a content database the three entries stay in place and only the lore strip is left
    // out.
    if (!db)
        return;
    const Dict &state = game.state();
    const int64_t level = skill_proficiency::level(state, *db);
    const int64_t gauge = skill_proficiency::gauge(state, *db);
    const int64_t per = skill_proficiency::points_per_level(*db);
    auto *lore = page.make_child<VBoxContainer>("SkillLoreStrip");
    lore->add_theme_constant_override("separation", 4);
    // The bonus is rounded to a whole number to fit the integer placeholder, with halves going
    // away from zero: 4.5 would show as +5%.
    auto title = widgets::label(host.kit(),
                                fill("Skill Lore Lv.%d · +%d%% damage",
                                     {level, int64_t(std::lround(skill_proficiency::bonus_percent(level)))}),
                                ui_kit::FONT_SMALL, ui_kit::GOLD);
    title->set_name("SkillLoreTitle");
    title->set_auto_translate(AutoTranslate::Off);
    title->set_horizontal_alignment(TextAlign::Center);
    lore->add_child(std::move(title));
    auto *bar = lore->make_child<ProgressBar>("SkillLoreGauge");
    bar->set_custom_minimum_size({0, 12});
    // The floor of 1 keeps the range from collapsing when points per level is 0 or less. The
    // tooltip still shows the raw figure.
    bar->set_range(0, double(std::max<int64_t>(1, per)));
    bar->set_value_no_signal(double(gauge));
    bar->tooltip = fill("%d / %d", {gauge, per});
}

} // namespace

void route_pages::build_skills(ScreenHost &host, VBoxContainer &page) {
    heading(host, page, "SKILLS");
    GameState *game = host.session().game();
    // A missing game or empty state leaves a page with only its heading.
    if (!game || game->state().empty())
        return;
    skills_heading(host, page, *game);
    skill_element_grid::build(host, page);
}
