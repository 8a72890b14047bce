/*
 * Plays a struck enemy's contact animation from one of two sheets with the same grid. load needs
 * both sheets before it sets ready; paint then turns an age into a frame, the frame into a cell,
 * and reports what it chose.
 */
#include "presentation/skill19_contact_fx.h"

#include "base/log.h"
#include "engine/canvas.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/belfry_ambient_layer.h"

#include <algorithm>
#include <cmath>

void Skill19ContactFx::load(ResourceCache *files,
                            const std::optional<battle_layer_documents::Sealstrike> &doc) {
    if (loaded_ || !files)
        return;
    loaded_ = true;
    if (!doc)
        return;
    sheet_ = ambient_scene::exact_texture(*files, doc->sheet, SHEET_SIZE);
    sheet_low_ = ambient_scene::exact_texture(*files, doc->sheet_low, SHEET_SIZE);
    ready = sheet_ && sheet_low_;
    if (!ready)
        log_line::warn("MORVANE_PRESENTATION", std::string(battle_layer_documents::SEALSTRIKE) +
                                                   ": a sheet is missing or does not measure 192 x 192; "
                                                   "the sealstrike takes the base cue");
}

int Skill19ContactFx::frame_at(double age) {
    // Zero, negative and NaN ages all give the first cell.
    if (!(age > 0.0))
        return 0;
    // Counted in whole milliseconds of the frame time, so 0.35 s is the eighth frame, not the seventh.
    return int(std::min(std::floor(age * 1000.0 / FRAME_MS), double(LAST_CELL)));
}

Rect2 Skill19ContactFx::cell_rect(int frame) {
    // Cells run left to right, then down: frame 5 is column 2, row 1, so its corner is at (128,
    // 64).
    const int cell = std::clamp(frame, 0, LAST_CELL);
    return Rect2(CELL.x * float(cell % COLUMNS), CELL.y * float(cell / COLUMNS), CELL.x, CELL.y);
}

Skill19ContactFx::Painted Skill19ContactFx::paint(AtlasBattleView &view, double age, bool low_effects,
                                                  Vec2 point) {
    Painted out;
    out.frame = frame_at(age);
    // The flag is for the caller and turns false at 0.35 s; the draw below depends only on ready
    // and a canvas.
    out.visible = ready && out.frame < HIDDEN_FROM;
    const TextureRef &texture = low_effects ? sheet_low_ : sheet_;
    if (Canvas *canvas = view.effect_canvas(); ready && canvas)
        canvas->draw_texture_region(texture, Rect2((point - CELL / 2.0f).floor(), CELL),
                                    cell_rect(out.frame));
    return out;
}
