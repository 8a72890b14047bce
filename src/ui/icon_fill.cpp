/*
 * Looks up a picture's texture path in the content's table of bounds and sets the texture region
 * to the resulting crop. The watch installed on the picture calls refill on entering the tree and
 * on resizing, since the crop depends on the slot's larger side.
 */
#include "ui/icon_fill.h"

#include "game/icon_fill_bounds.h"
#include "ui/host_session.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace icon_fill {

namespace {

void refill(TextureRect &image) {
    const TextureRef &t = image.texture();
    const ScreenHost *host = window_kit::_host_of(image);
    const ScreenContent *content = host ? host->session().screen_content() : nullptr;
    if (!t || !content || t->path().empty())
        return;
    const icon_fill_bounds::Table &table = content->icon_fill_bounds;
    auto it = table.pictures.find(t->path());
    std::optional<icon_fill_bounds::Bounds> cut;
    if (it != table.pictures.end())
        cut = icon_fill_bounds::crop(it->second, t->width(), t->height(),
                                     std::max(image.size().x, image.size().y));
    // An empty rectangle clears the region, so a crop made for an earlier texture does not stay on
    // one without bounds.
    image.set_region(cut ? Rect2(float(cut->x), float(cut->y), float(cut->w), float(cut->h)) : Rect2());
}

} // namespace

bool left_alone(const TextureRect &image) {
    if (screen_pass::marked(image, screen_pass::ICON_FILL_OFF) ||
        screen_pass::marked(image, screen_pass::LIGHT_OVERLAY))
        return true;
    for (const Node *n = image.parent(); n; n = n->parent())
        for (std::string_view name : LEFT_ALONE_UNDER)
            if (n->name() == name)
                return true;
    return false;
}

bool watch(TextureRect &image) {
    if (image.has_meta(WATCHED))
        return false;
    // Marked even when the picture is then left alone, so a later call does not reconsider it.
    image.set_meta(WATCHED, true);
    if (left_alone(image))
        return false;
    TextureRect *img = &image;
    ui_kit::watch(image, WATCH_KIND, ui_kit::FitWatch::ENTER | ui_kit::FitWatch::RESIZE).fn = [img] {
        // Asked again at each notice, because the marks and parents may have changed since the
        // watch was set.
        if (!left_alone(*img))
            refill(*img);
    };
    // A picture already in the tree has had its enter notice, so it is filled here.
    if (image.inside_tree())
        refill(image);
    return true;
}

} // namespace icon_fill
