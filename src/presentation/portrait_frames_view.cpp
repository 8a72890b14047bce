/*
 * Builds the nodes that show a portrait frame, alone over a slot or with the hero's bust beneath
 * it. The geometry and the picture's path come from portrait_frames; overlay joins texture and
 * place, and framed_bust uses overlay for its top layer. Each built node is handed to the caller
 * as a unique_ptr.
 */
#include "presentation/portrait_frames_view.h"

#include "engine/canvas_item.h"
#include "engine/widgets.h"
#include "growth/portrait_frames.h"
#include "presentation/hero_portrait.h"
#include "ui/host_widgets.h"
#include "ui/screen_host.h"

#include <cmath>

namespace portrait_frames_view {

TextureRef texture(ScreenHost &host, std::string_view id) {
    if (!portrait_frames::known(id))
        return nullptr;
    return widgets::hud_picture(host.kit(), portrait_frames::art(id));
}

void place(Control &node, Rect2 slot) {
    const portrait_frames::Square s =
        portrait_frames::place(slot.position.x, slot.position.y, slot.size.x, slot.size.y);
    node.set_position(Vec2(float(s.x), float(s.y)));
    node.set_size(Vec2(float(s.side), float(s.side)));
}

std::unique_ptr<Control> overlay(ScreenHost &host, std::string_view id, Rect2 slot) {
    TextureRef art = texture(host, id);
    if (!art)
        return nullptr;
    auto frame = std::make_unique<TextureRect>("PortraitFrameOverlay");
    frame->set_texture(std::move(art));
    // With the picture's own size ignored, the square set by place decides how large the frame is.
    frame->set_ignore_texture_size(true);
    frame->set_stretch_mode(StretchMode::Scale);
    frame->set_filter(CanvasItem::FilterMode::Nearest);
    frame->set_mouse_filter(MouseFilter::Ignore);
    place(*frame, slot);
    return frame;
}

std::unique_ptr<Control> framed_bust(ScreenHost &host, std::string_view gender, std::string_view id,
                                     float face) {
    // The side is rounded to a whole number, so the inset can end in a half: side 81 around face
    // 64 gives 8.5.
    const float side = std::round(face / float(portrait_frames::WINDOW));
    const float inset = (side - face) / 2;
    auto box = std::make_unique<Control>("FramedBust");
    box->set_custom_minimum_size({side, side});
    box->set_size({side, side});
    box->set_mouse_filter(MouseFilter::Ignore);
    auto *backing = box->make_child<ColorRect>("FramedPortraitBacking", BACKING);
    backing->set_position({inset, inset});
    backing->set_size({face, face});
    backing->set_mouse_filter(MouseFilter::Ignore);
    std::unique_ptr<Control> bust = hero_portrait::bust_rect(host, gender, face);
    bust->set_name("FramedPortraitFace");
    bust->set_position({inset, inset});
    bust->set_size({face, face});
    box->add_child(std::move(bust));
    // An empty id skips the frame, and an id without a picture makes overlay return null. Either
    // way the box keeps its size and the bust its place, so a layout does not shift with the
    // frame.
    if (!id.empty())
        if (std::unique_ptr<Control> frame = overlay(host, id, Rect2(inset, inset, face, face)))
            box->add_child(std::move(frame));
    return box;
}

} // namespace portrait_frames_view
