/*
 * Turns a rank into its badge picture by looking up its row in the promotion table. The number,
 * the path and the tooltip all use the same bounded lookup, so they agree on which ranks exist.
 */
#include "screens/cloud/rank_emblem.h"

#include "base/format.h"
#include "engine/widgets.h"
#include "growth/promotion.h"
#include "ui/host_session.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

namespace rank_emblem {

namespace {

// Negative ranks are refused before the cast to size_t, which would turn them into huge indexes.
// The pointer refers into the table and is not owned.
const promotion::Rank *rank_row_of(const ContentDB *db, int64_t rank) {
    const std::vector<promotion::Rank> &rows = promotion::rank_table(db).rows;
    return rank >= 0 && rank < int64_t(rows.size()) ? &rows[size_t(rank)] : nullptr;
}

} // namespace

int64_t badge_number(const ContentDB *db, int64_t rank) {
    const promotion::Rank *row = rank_row_of(db, rank);
    return (row ? row->badge_index : 0) + 1;
}

std::string badge_path(const ContentDB *db, int64_t rank) {
    return fill(promotion::EMBLEMS, {badge_number(db, rank)});
}

std::unique_ptr<Control> emblem(ScreenHost &host, int64_t rank, float px) {
    const ContentDB *db = host.session().db();
    auto picture = std::make_unique<TextureRect>(NAME);
    picture->set_texture(widgets::hud_picture(host.kit(), badge_path(db, rank)));
    picture->set_ignore_texture_size(true);
    picture->set_stretch_mode(StretchMode::KeepAspectCentered);
    picture->set_custom_minimum_size({px, px});
    picture->set_mouse_filter(MouseFilter::Ignore);
    // Keeps the badge number readable on the node, since the texture alone does not tell it.
    picture->set_meta("badge", badge_number(db, rank));
    if (const promotion::Rank *row = rank_row_of(db, rank))
        picture->tooltip = row->name_en;
    return picture;
}

} // namespace rank_emblem
