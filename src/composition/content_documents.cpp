// The content documents the features own, in the order the content database loads them, and the
// steps of its load that belong to the fight's catalogues.

#include "combat/boss_knockback.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/element_affinity.h"
#include "combat/ice_binding_plan.h"
#include "combat/leader_actors.h"
#include "game/content_documents.h"

namespace {

constexpr ContentDocument DOCUMENTS[] = {
    boss_knockback::CONTENT,
    leader_actors::CONTENT,
};

constexpr ContentDocumentList CONTENT_DOCUMENTS{
    DOCUMENTS,
    ContentCatalogueSteps{
        catalogue_skill_runtime::merge_into,
        catalogue_skill_runtime::has_skill,
        element_affinity::check_content,
        element_affinity::content_element,
        ice_binding_plan::earned_boundary,
        element_affinity::warm,
    },
};

} // namespace

const ContentDocumentList &shipped_content_documents() {
    return CONTENT_DOCUMENTS;
}
