#pragma once
// The sealstrike contact frames: a 3 by 3 grid of 64-unit cells played one every 50 ms over the
// struck enemy, from a normal and a low-effects sheet. Until its document and both sheets are
// packaged it is not ready and the sealstrike takes the base cue.
// The atlas battle view makes one, loads it once it holds the document (from the screens' content
// set) and calls it from its cues and the air pass.

#include "engine/geometry.h"
#include "engine/texture.h"
#include "presentation/battle_layer_documents.h"

#include <optional>

class AtlasBattleView;
class ResourceCache;

class Skill19ContactFx {
public:
    static constexpr Vec2 SHEET_SIZE{192.0f, 192.0f};
    static constexpr Vec2 CELL{64.0f, 64.0f};
    static constexpr int COLUMNS = 3;
    static constexpr int LAST_CELL = 8;
    static constexpr double FRAME_MS = 50.0;
    // From this frame on the contact has faded out.
    static constexpr int HIDDEN_FROM = 7;

    // Takes the document and reads both sheets once; `ready` when all of them are good.
    void load(ResourceCache *files, const std::optional<battle_layer_documents::Sealstrike> &doc);
    bool ready = false;

    // The frame drawn and whether it still shows.
    struct Painted {
        int frame = 0;
        bool visible = false;
    };
    // The cell shown at an age: one per 50 ms, held on the last.
    static int frame_at(double age);
    // The cell's place in a sheet.
    static Rect2 cell_rect(int frame);
    // Draws the frame of `age` centred on `point`, in world units, from the low sheet when asked.
    Painted paint(AtlasBattleView &view, double age, bool low_effects, Vec2 point);

    // What tests read.
    const TextureRef &sheet(bool low) const { return low ? sheet_low_ : sheet_; }

private:
    bool loaded_ = false;
    TextureRef sheet_;
    TextureRef sheet_low_;
};
