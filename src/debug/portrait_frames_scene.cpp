/*
 * Fills one window with the hero's bust in two grids, one grid per face size, each bust drawn by
 * portrait_frames_view::framed_bust. build makes the grids in a loop and returns the centred body,
 * or null when the window could not be made; register_scene passes build on as the scene's
 * builder.
 */
#include "debug/portrait_frames_scene.h"

#include "base/format.h"
#include "debug/host_scene.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/saved_state.h"
#include "growth/portrait_frames.h"
#include "presentation/hero_portrait.h"
#include "presentation/portrait_frames_view.h"
#include "shell/shell.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace portrait_frames_scene {

Control *build(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, "PORTRAIT FRAMES", BODY);
    if (!box)
        return nullptr;
    // Without a saved hero there is no gender to read, so the busts fall back to "male" and the
    // page still fills.
    const std::string gender =
        host.session().saved_state() ? hero_portrait::gender_of(*host.session().saved_state()) : "male";
    for (float face : {SMALL_FACE, LARGE_FACE}) {
        auto *row = box->make_child<GridContainer>(fill("PortraitFramesGrid_%d", {int64_t(face)}));
        row->set_columns(COLUMNS);
        row->add_theme_constant_override("h_separation", ui_kit::GAP);
        row->add_theme_constant_override("v_separation", ui_kit::GAP);
        row->set_h_size_flags(SizeFlags{Place::Center, false});
        // The frames a player could wear, owned or not: the scene shows the art, not the wardrobe.
        std::vector<std::string_view> ids{""};
        // The empty id already in the list means no frame, so a grid holds one bust more than
        // ORDER has entries.
        ids.insert(ids.end(), portrait_frames::ORDER.begin(), portrait_frames::ORDER.end());
        for (std::string_view id : ids) {
            std::unique_ptr<Control> bust = portrait_frames_view::framed_bust(host, gender, id, face);
            // The face is cut to a whole number for the name: the unframed small bust becomes
            // "FramedBust_none_72".
            bust->set_name(fill("FramedBust_%s_%d",
                                {id.empty() ? std::string("none") : std::string(id), int64_t(face)}));
            row->add_child(std::move(bust));
        }
    }
    window_kit::center_body(*box);
    return box;
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "PortraitFramesScene", SETTLE_FRAMES, build);
}

} // namespace portrait_frames_scene
