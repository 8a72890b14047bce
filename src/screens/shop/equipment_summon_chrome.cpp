/*
 * Resize signals from the overlay and its header lead to queue_refresh, which folds them into one
 * deferred refresh. That pass finds its targets by name each time, so it keeps no pointers to
 * controls that may be replaced. The adapter has to be a direct child of the overlay, since it
 * reaches everything through its parent.
 */
#include "screens/shop/equipment_summon_chrome.h"

#include "engine/containers.h"
#include "engine/defer_once.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/relic_menu_controls.h"

#include <algorithm>
#include <cmath>

namespace equipment_summon_chrome {

// With natural 300, room 240, separation 6 and glyph 40 the label gets 194; a natural width of 120
// stays 120.
float wallet_width(float natural, float room, float separation, float glyph) {
    return std::max(1.0f, std::floor(std::min(natural, room - separation - glyph)));
}

void ChromeAdapter::notification(Notice n) {
    if (n == Notice::Enter) {
        if (auto *overlay = dynamic_cast<Control *>(parent()))
            overlay_resize_ = overlay->resized.connect([this] { queue_refresh(); });
        if (auto *header = dynamic_cast<Control *>(parent() ? parent()->find("ModalHeader") : nullptr))
            header_resize_ = header->resized.connect([this] { queue_refresh(); });
        queue_refresh();
    } else if (n == Notice::Exiting) {
        // Assigning empty connections drops the old ones, so no resize reaches an adapter that has
        // left the tree.
        overlay_resize_ = {};
        header_resize_ = {};
    }
}

void ChromeAdapter::queue_refresh() {
    if (tree())
        defer_once(*tree(), this, queued_, [this] { refresh(); });
}

void ChromeAdapter::refresh() {
    auto *overlay = dynamic_cast<Control *>(parent());
    if (refreshing_ || !overlay || queued_for_freeing() || overlay->queued_for_freeing())
        return;
    auto *header = dynamic_cast<Control *>(overlay->find("ModalHeader"));
    if (!header)
        return;
    // Blocks a nested pass if the changes below lead back here.
    refreshing_ = true;
    ++refreshes_;
    relic_menu_controls::apply_now(*overlay);
    if (auto *wallet = dynamic_cast<Label *>(overlay->find(WALLET))) {
        const float room = std::max(1.0f, std::floor(header->size().x));
        const Control *glyph = dynamic_cast<const Control *>(overlay->find("DiamondCurrencyGlyph"));
        // The width set by the last pass is cleared first; otherwise it would count as part of the
        // natural width and the label could not shrink.
        wallet->set_custom_minimum_size({0, 0});
        const float natural = wallet->combined_minimum_size().x;
        wallet->set_custom_minimum_size({wallet_width(natural, room, 6, glyph ? glyph->size().x : 0), 0});
    }
    std::vector<Node *> stack{overlay};
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        for (Node *child : n->children())
            stack.push_back(child);
        if (auto *button = dynamic_cast<Button *>(n);
            button && button->name().starts_with(MILESTONE_PREFIX)) {
            button->set_h_size_flags(SizeFlags{Place::Fill, true});
            button->set_custom_minimum_size({0, button->custom_minimum_size().y});
        }
    }
    refreshing_ = false;
}

void install(Control &overlay) {
    if (overlay.find_child(NAME))
        return;
    overlay.add_child(std::make_unique<ChromeAdapter>());
}

} // namespace equipment_summon_chrome
