#pragma once
// The screens' content set: the documents only the screens read (the icon explanations, the stat
// icons, the icon fill bounds, the battle layers' and the region ambience's documents, the skill effects, the
// legend visuals and the paper-doll hero), each read by its owner's loader into its typed table. The main
// screen reads the set once while its loading screen is up, keeps it for its life and hands it to the views
// through `host.session().screen_content()`; nothing reads these documents in a frame.
//
// A broken document never stops the game: its problems are logged at start-up by file, row and
// field, and its table stays empty, so only what it drives is off.

#include "base/files.h"
#include "game/icon_fill_bounds.h"
#include "presentation/ambient_scene_documents.h"
#include "presentation/battle_layer_documents.h"
#include "presentation/legend_skill_view.h"
#include "presentation/paperdoll_documents.h"
#include "presentation/skill_fx_document.h"
#include "ui/icon_explain.h"
#include "ui/spirit_portrait_ui.h"
#include "ui/stat_icons.h"

#include <optional>
#include <string>
#include <vector>

struct ScreenContent {
    icon_explain::Table icon_explanations;
    stat_icons::Table stat_icons;
    // The visible bounds icon filling crops margined pictures to.
    icon_fill_bounds::Table icon_fill_bounds;
    // The spirit pets, the region ambience and the sealstrike frames of the battle view.
    battle_layer_documents::Set battle_layers;
    // The belfry's patches, lantern and props and the mire's objects.
    ambient_scene_documents::Set ambient_scenes;
    // The catalogue skills' battle effects; none while they are off.
    std::optional<skill_fx_document::Effects> skill_effects;
    std::vector<std::string> skill_effect_errors;
    // The legendary skills' visuals; not ready while they are off.
    LegendSkillView::Content legend_skills;
    std::vector<std::string> legend_skill_errors;
    // The paper-doll hero's figure manifests and effect atlases.
    paperdoll_documents::Set paperdoll;
    std::vector<std::string> paperdoll_errors;
    // The spirits' pet forms the spirit portraits may fall back on; off unless enabled.
    spirit_portrait_ui::PetForms spirit_pets;
    // The spirit detail's attack clips.
    spirit_portrait_ui::AttackClips spirit_attacks;

    // Every table's problems, in the order the documents are read.
    std::vector<std::string> errors() const;

    // Reads every document from `pack` and logs each problem.
    static ScreenContent load(FileSystem &pack);
};
