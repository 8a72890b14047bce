/*
 * Keeps one surface's buttons and window title in a shared dressing. Entering the tree, a node
 * added below the surface and a resized view all lead to a queued refresh, which does the whole
 * pass over the surface's unparked controls. The pass sets button metadata first, then applies the
 * plates, then the density layout, since the later steps work on what the earlier ones left. The
 * `running_` flag keeps a pass from starting or queueing another.
 */
#include "screens/skills/skill_menu_chrome.h"

#include "engine/tree.h"
#include "engine/widgets.h"
#include "ui/page_parking.h"
#include "ui/relic_menu_controls.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"

namespace skill_menu_chrome {

namespace {

// Null counts as leaving, so a parent that is not a Control stops a refresh through the same test.
bool chrome_leaving(const Node *node) {
    return !node || node->queued_for_freeing() || !node->inside_tree();
}

} // namespace

Control *SkillMenuChrome::surface() const {
    return dynamic_cast<Control *>(parent());
}

void SkillMenuChrome::notification(Notice notice) {
    Node::notification(notice);
    if (notice == Notice::Enter) {
        added_link_ = tree()->node_added.connect([this](Node *node) {
            // What a dressing adds itself does not call for another one.
            if (running_ || node == this)
                return;
            if (Control *s = surface(); s && s->is_ancestor_of(node))
                queue();
        });
        queue();
    } else if (notice == Notice::Exited) {
        added_link_ = Connection();
    } else if (notice == Notice::ViewResized) {
        queue();
    }
}

void SkillMenuChrome::queue() {
    ui_kit::defer_once(*this, queued_, [this] { refresh(); });
}

void SkillMenuChrome::refresh() {
    Control *root = surface();
    if (running_ || chrome_leaving(this) || chrome_leaving(root) || page_parking::parked(this))
        return;
    running_ = true;
    ++refreshes_;
    if (auto *title = dynamic_cast<Label *>(
            root->find("ModalHeader") ? root->find("ModalHeader")->find("ModalTitle") : nullptr)) {
        title->set_autowrap(TextWrap::Word);
        title->set_clip_text(false);
        title->set_overrun(TextOverrun::None);
    }
    // The list is taken before any adapter comes off, so the loop never walks a child list it is
    // changing.
    const std::vector<Node *> live = page_parking::live(root);
    for (Node *node : live)
        if (dynamic_cast<Control *>(node))
            if (Node *readability = node->find_child(READABILITY))
                if (Tree *tree = this->tree())
                    if (std::unique_ptr<Node> taken = node->remove_child(readability))
                        tree->free_later(std::move(taken));
    const double plate = PLATE_DP * skills_density_layout::read_metrics(*root).dp;
    for (Button *button : page_parking::live<Button>(root)) {
        button->set_meta(skills_density_layout::BOUNDED, true);
        // Dividing by the button's own scale keeps the plate's height on screen constant: with dp
        // at 2 the plate is 96, and a button scaled by 1.5 is given 64.
        button->set_meta(skills_density_layout::PLATE_HEIGHT, plate / double(button->screen_scale().y));
    }
    relic_menu_controls::apply_now(*root);
    for (Button *button : page_parking::live<Button>(root)) {
        auto *p = dynamic_cast<relic_menu_controls::CompactVisualPlate *>(
            button->find_child(relic_menu_controls::PLATE_NAME));
        const Value secondary = button->get_meta(SECONDARY, false);
        // A missing, null or false mark leaves the plate's role alone; other values, true
        // included, make it an unselected "utility" plate.
        if (p && !(secondary.is_bool() && !secondary.get_bool()) && !secondary.is_null()) {
            p->role = "utility";
            p->selected = false;
            p->refresh();
        }
    }
    skills_density_layout::apply(*root);
    for (Button *button : page_parking::live<Button>(root))
        if (skills_density_layout::SkillsDensity *adapter = skills_density_layout::adapter_of(*button))
            adapter->refresh();
    running_ = false;
}

SkillMenuChrome *install(Control &surface) {
    for (Node *child : surface.children())
        if (auto *w = dynamic_cast<SkillMenuChrome *>(child); w && !w->queued_for_freeing())
            return w;
    // The name is held by a child that is no usable watcher, such as one queued for freeing, so
    // nothing is added and the caller gets null.
    if (surface.find_child(WATCHER))
        return nullptr;
    return surface.make_child<SkillMenuChrome>();
}

} // namespace skill_menu_chrome
