/*
 * Loads the documents into one `ScreenContent` and gathers the problems their loaders met. `load`
 * fills the tables one after another, then walks `errors` once to log each problem. Problems do
 * not end the load: the set is returned with its error lists still in it, so a caller can ask for
 * them again.
 */
#include "ui/screen_content.h"

#include "base/log.h"

std::vector<std::string> ScreenContent::errors() const {
    // Starts from a copy, so joining the lists leaves the tables' own unchanged. A document whose
    // list is not appended here is not logged by `load` either.
    std::vector<std::string> out = icon_explanations.errors;
    out.insert(out.end(), stat_icons.errors.begin(), stat_icons.errors.end());
    out.insert(out.end(), icon_fill_bounds.errors.begin(), icon_fill_bounds.errors.end());
    out.insert(out.end(), battle_layers.errors.begin(), battle_layers.errors.end());
    out.insert(out.end(), ambient_scenes.errors.begin(), ambient_scenes.errors.end());
    out.insert(out.end(), skill_effect_errors.begin(), skill_effect_errors.end());
    out.insert(out.end(), legend_skill_errors.begin(), legend_skill_errors.end());
    out.insert(out.end(), paperdoll_errors.begin(), paperdoll_errors.end());
    out.insert(out.end(), spirit_pets.errors.begin(), spirit_pets.errors.end());
    out.insert(out.end(), spirit_attacks.errors.begin(), spirit_attacks.errors.end());
    return out;
}

ScreenContent ScreenContent::load(FileSystem &pack) {
    ScreenContent content;
    content.icon_explanations = icon_explain::load(pack);
    content.stat_icons = stat_icons::load(pack);
    content.icon_fill_bounds = icon_fill_bounds::load(pack);
    content.battle_layers = battle_layer_documents::load(pack);
    content.ambient_scenes = ambient_scene_documents::load(pack);
    // This loader, like the legend and paper-doll ones, writes its problems into a list passed to
    // it; that list must be the content's own for `errors` to find them.
    content.skill_effects = skill_fx_document::load(pack, content.skill_effect_errors);
    content.legend_skills = LegendSkillView::load_content(pack, content.legend_skill_errors);
    content.paperdoll = paperdoll_documents::load(pack, content.paperdoll_errors);
    content.spirit_pets = spirit_portrait_ui::load_pet_forms(pack);
    content.spirit_attacks = spirit_portrait_ui::load_attack_clips(pack);
    for (const std::string &problem : content.errors())
        log_line::warn("MORVANE_CONTENT", problem);
    return content;
}
