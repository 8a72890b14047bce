// The content documents in the order the content database loads them, flattened from the feature list
// and the game's own (composition/feature_list.h), and the steps of its load that belong to the fight's
// catalogues.

#include "game/content_documents.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/element_affinity.h"
#include "combat/ice_binding_plan.h"
#include "composition/feature_list.h"
#include "growth/morvane_lore.h"
#include "growth/promotion.h"

namespace {

constexpr ContentDocumentList CONTENT_DOCUMENTS{
    feature_list::CONTENT.hooks,
    ContentCatalogueSteps{
        catalogue_skill_runtime::merge_into,
        catalogue_skill_runtime::has_skill,
        element_affinity::check_content,
        element_affinity::normalize,
        ice_binding_plan::earned_boundary,
    },
    ContentGrowthSteps{
        [](const ContentDB &db) { return morvane_lore::death_strike_max(db); },
    },
    ContentBossSteps{promotion::add_trial_bosses},
};

} // namespace

const ContentDocumentList &shipped_content_documents() {
    return CONTENT_DOCUMENTS;
}
