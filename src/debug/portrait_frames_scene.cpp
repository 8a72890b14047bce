#include "debug/portrait_frames_scene.h"

#include "base/format.h"
#include "engine/containers.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "progression/portrait_frames.h"
#include "progression/portrait_frames_view.h"
#include "shell/shell.h"
#include "ui/hero_portrait.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace portrait_frames_scene {

namespace {

class PortraitFramesScene : public Control {
public:
    explicit PortraitFramesScene(Tree &tree) : Control("PortraitFramesScene") {
        set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        set_mouse_filter(MouseFilter::Ignore);
        if (auto host = tree.instantiate(Shell::SCENE)) {
            host_ = NodeRef(host.get());
            add_child(std::move(host));
        }
    }

protected:
    void notification(Notice notice) override {
        Control::notification(notice);
        if (notice == Notice::Ready)
            set_process(true);
    }
    void process(double) override {
        if (++frames_ < SETTLE_FRAMES)
            return;
        set_process(false);
        if (auto *host = host_.as<ScreenHost>())
            build(*host);
    }

private:
    NodeRef host_;
    int frames_ = 0;
};

} // namespace

Control *build(ScreenHost &host) {
    VBoxContainer *box = window_kit::window(host, "PORTRAIT FRAMES", BODY);
    if (!box)
        return nullptr;
    const std::string gender = host.game() ? hero_portrait::gender_of(host.game()->state()) : "male";
    for (float face : {SMALL_FACE, LARGE_FACE}) {
        auto *row = box->make_child<GridContainer>(fill("PortraitFramesGrid_%d", {int64_t(face)}));
        row->set_columns(COLUMNS);
        row->add_theme_constant_override("h_separation", ui_kit::GAP);
        row->add_theme_constant_override("v_separation", ui_kit::GAP);
        row->set_h_size_flags(SizeFlags{Place::Center, false});
        // The frames a player could wear, owned or not: the scene shows the art, not the wardrobe.
        std::vector<std::string_view> ids{""};
        ids.insert(ids.end(), portrait_frames::ORDER.begin(), portrait_frames::ORDER.end());
        for (std::string_view id : ids) {
            std::unique_ptr<Control> bust = portrait_frames_view::framed_bust(host, gender, id, face);
            bust->set_name(fill("FramedBust_%s_%d",
                                {id.empty() ? std::string("none") : std::string(id), int64_t(face)}));
            row->add_child(std::move(bust));
        }
    }
    window_kit::center_body(*box);
    return box;
}

void register_scene(Tree &tree) {
    Tree *t = &tree;
    tree.register_scene(std::string(SCENE), [t] { return std::make_unique<PortraitFramesScene>(*t); });
}

} // namespace portrait_frames_scene
