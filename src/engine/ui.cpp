/*
 * Ties the controls of one tree to its layout phase and to the window's text stretch. Controls put
 * themselves in a queue, and the tree calls `settle_round`, which drains it through `run_layout`
 * and counts the rounds of the frame. Requests that a control repeats within one pass are carried
 * over to the next. Theme and stretch changes go the other way, by walking the tree from its root.
 */
#include "engine/ui.h"

#include "base/log.h"
#include "engine/control.h"
#include "engine/font.h"
#include "engine/translation.h"

#include <algorithm>

namespace {
int depth_of(const Node *n) {
    int d = 0;
    for (const Node *p = n->parent(); p; p = p->parent())
        ++d;
    return d;
}

// Visits the node itself, then its children depth first. It also descends through nodes of other
// kinds, so a control below a plain node is still reached.
template <class Kind> void each_of(Node &node, const std::function<void(Kind &)> &fn) {
    if (auto *c = dynamic_cast<Kind *>(&node))
        fn(*c);
    for (Node *child : node.children())
        each_of(*child, fn);
}
} // namespace

UiContext::UiContext(Tree &tree, FontLibrary *fonts, TextRenderer *text, TranslationService *translations)
    : tree_(tree), fonts_(fonts), text_(text), translations_(translations), theme_(Theme::make_default()) {
    // The tree keeps a plain pointer to this context and a hook that captures it. The tree must
    // outlive the context, since the destructor asks it which context is registered.
    tree_.set_service(this);
    tree_.set_layout_pass([this] { return settle_round(); });
    follow_stretch();
    resize_link_ = tree_.notified.connect([this](Notice n) {
        if (n == Notice::ViewResized)
            follow_stretch();
    });
}

UiContext::~UiContext() {
    // A later context on the same tree has taken over: its hooks stay.
    if (tree_.service<UiContext>() == this) {
        tree_.set_service<UiContext>(nullptr);
        tree_.set_layout_pass(nullptr);
    }
}

void UiContext::follow_stretch() {
    if (!fonts_)
        return;
    float before = fonts_->stretch();
    fonts_->set_stretch(float(tree_.platform().stretch_scale()));
    // Compares the library's own value before and after, so a setting that leaves it unchanged
    // costs no redraw.
    if (fonts_->stretch() == before)
        return;
    // Measurements are logical and stay; only the pictures of text change.
    each_of<CanvasItem>(tree_.root(), [](CanvasItem &c) { c.queue_redraw(); });
}

FontRef UiContext::default_font() const {
    if (theme_.default_font)
        return theme_.default_font;
    return fonts_ ? fonts_->default_font() : nullptr;
}

void UiContext::set_default_font(FontRef font) {
    theme_.default_font = std::move(font);
    theme_changed();
}

void UiContext::theme_changed() {
    each_of<Control>(tree_.root(), [](Control &c) { c.theme_changed(); });
}

// Duplicates are accepted here and dropped in `run_layout`.
void UiContext::queue(Control *control) {
    queue_.emplace_back(control);
    // Controls made and freed between two layouts would leave their entries here until the next.
    if (queue_.size() >= 1024 && queue_.size() >= 2 * swept_at_) {
        std::erase_if(queue_, [](const NodeRef &ref) { return !ref.alive(); });
        swept_at_ = queue_.size();
    }
}

bool UiContext::settle_round() {
    // The count restarts with each new frame; `frame_` begins at -1, so the first call restarts it
    // as well. Direct calls to `run_layout` do not count as rounds.
    if (tree_.frame() != frame_) {
        frame_ = tree_.frame();
        rounds_ = 0;
    }
    ++rounds_;
    const bool changed = run_layout();
    // What is still queued now asked again during the pass just run. The flag on the control keeps
    // the warning from repeating every frame.
    if (rounds_ >= Tree::MAX_SETTLE_ROUNDS) {
        for (const NodeRef &ref : queue_) {
            auto *c = ref.as<Control>();
            if (c && !c->unsettled_logged_) {
                c->unsettled_logged_ = true;
                log_line::warn("UI_LAYOUT", "layout still changing after " +
                                                std::to_string(Tree::MAX_SETTLE_ROUNDS) +
                                                " rounds: " + c->path());
            }
        }
    }
    return changed;
}

bool UiContext::run_layout() {
    if (queue_.empty())
        return false;
    // The new number marks controls laid out in this pass. As each is placed at most once per
    // pass, two controls that keep queueing each other cannot hold the loop forever.
    ++pass_;
    bool changed = false;
    std::vector<NodeRef> later;
    // Shallow controls first, so a container's sort comes before its children's.
    while (!queue_.empty()) {
        std::vector<NodeRef> batch;
        // Layouts below may queue more controls; those land in the emptied `queue_` and form the
        // next batch.
        batch.swap(queue_);
        std::vector<std::pair<int, Control *>> order;
        for (const NodeRef &ref : batch) {
            auto *c = ref.as<Control>();
            if (!c || !c->inside_tree() || !c->layout_queued_)
                continue; // gone, or a stale entry from before it left and re-joined the tree
            if (c->layout_stamp_ == pass_) {
                later.push_back(ref); // once per pass; a control that asks again waits a round
                continue;
            }
            order.emplace_back(depth_of(c), c);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[depth, c] : order) {
            NodeRef alive(c);
            if (!alive || c->layout_stamp_ == pass_)
                continue;
            // Both marks are set before the layout runs, so a request made during it is not wiped
            // out. It meets the stamp in the next batch and goes to `later`.
            c->layout_stamp_ = pass_;
            c->layout_queued_ = false;
            c->layout_now();
            changed = true;
        }
    }
    // The loop ended with `queue_` empty, so nothing is lost by replacing it.
    queue_ = std::move(later);
    swept_at_ = queue_.size();
    return changed;
}

// The service is looked up through the control on each call, so the result follows the tree it is
// in at that moment.
std::string translated(const Control &c, std::string_view text) {
    const UiContext *ui = c.ui();
    const TranslationService *t = ui ? ui->translations() : nullptr;
    return t ? t->tr(text) : std::string(text);
}
