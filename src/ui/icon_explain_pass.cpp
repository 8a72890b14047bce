/*
 * Finds icon-sized pictures under a surface and gives them an explanation to show on a tap. The
 * work is done by explain_now, reached either through install, which schedules one pass, or
 * through PassQueue, which counts drawn frames and lays the surface out first. Both routes share
 * the SEEN mark on the pictures, so overlapping passes do not attach twice.
 */
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "engine/utf8.h"
#include "engine/widgets.h"
#include "ui/host_session.h"
#include "ui/icon_explain.h"
#include "ui/page_parking.h"
#include "ui/screen_content.h"
#include "ui/screen_host.h"
#include "ui/screen_pass.h"
#include "ui/window_kit.h"

#include <algorithm>

namespace icon_explain {

namespace {

constexpr std::string_view PENDING = "icon_explain_pending";

// The picture's packaged path: its texture's, or the one its art is looked up by.
std::string picture_path(const TextureRect &image) {
    if (image.texture() && !image.texture()->path().empty())
        return image.texture()->path();
    return json::text(image.meta(), "art");
}

} // namespace

bool in_tappable(const TextureRect &image) {
    for (const Node *n = &image; n; n = n->parent()) {
        if (dynamic_cast<const Button *>(n) || screen_pass::marked(*n, "tap_only") ||
            screen_pass::marked(*n, window_kit::INSPECT_REWARD))
            return true;
    }
    return false;
}

void explain_now(Node &surface) {
    const ScreenHost *host = window_kit::_host_of(surface);
    const ScreenContent *content = host ? host->session().screen_content() : nullptr;
    for (TextureRect *image : page_parking::live<TextureRect>(&surface)) {
        // Hidden pictures, and those outside the size limits, are passed over unmarked, so a later
        // pass can still take them once they are shown or laid out.
        if (image->has_meta(SEEN) || !image->is_visible_in_tree())
            continue;
        const Vec2 s = image->size();
        if (std::min(s.x, s.y) < MIN_PX || std::max(s.x, s.y) > MAX_PX)
            continue;
        // Marked before the tappable test: a picture inside a button is settled for good and its
        // parents are not walked again.
        image->set_meta(SEEN, true);
        if (in_tappable(*image))
            continue;
        const std::string path = picture_path(*image);
        if (content && !path.empty() && find(content->icon_explanations, path))
            window_kit::_explain_on_tap(*image, window_kit::Icon(path));
        else if (!image->tooltip.empty() && utf8_length(image->tooltip) <= SHORT_TIP)
            window_kit::tip(*image, window_kit::Icon(path), image->tooltip);
    }
}

// Drops dead surfaces first, then queues this one for at least one frame, so zero or a negative
// count acts as 1.
void PassQueue::add(const NodeRef &surface, int frames) {
    std::erase_if(waiting_, [](const Waiting &w) { return !w.surface.alive(); });
    if (surface.alive())
        waiting_.push_back({surface, std::max(1, frames)});
}

void PassQueue::frame_drawn(const std::function<bool(const Node &)> &current) {
    std::vector<NodeRef> due;
    std::erase_if(waiting_, [&due](Waiting &w) {
        if (!screen_pass::live(w.surface))
            return true;
        // With frames at 2, the first call leaves 1 and the second makes the surface due.
        if (--w.frames > 0)
            return false;
        due.push_back(w.surface);
        return true;
    });
    for (const NodeRef &ref : due) {
        Node *surface = ref.get();
        // Checked again because work on an earlier surface may have ended this one; one that is no
        // longer current is dropped, not requeued.
        if (!surface || !screen_pass::live(ref) || (current && !current(*surface)))
            continue;
        if (auto *control = dynamic_cast<Control *>(surface))
            if (UiContext *ui = control->ui())
                ui->run_layout();
        explain_now(*surface);
    }
}

void install(const NodeRef &surface_ref) {
    screen_pass::later(
        surface_ref, PENDING, [](Node &surface) { explain_now(surface); }, 2);
}

} // namespace icon_explain
