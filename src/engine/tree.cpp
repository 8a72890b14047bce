/*
 * Runs the node tree: joining and leaving, notices, queued calls, tasks, scene changes and the
 * frame itself. `step` drives one frame in a fixed order, and what handlers ask for meanwhile
 * (calls, frees, a new scene) is mostly queued for a later phase instead of done on the spot.
 * Since any handler may free or move nodes, walks that call out hold `NodeRef` handles and look
 * again before each use. Changes to processing nodes, timers or tree order mark `lists_dirty_`,
 * and the lists are rebuilt when next needed.
 */
#include "engine/tree.h"

#include "base/log.h"
#include "engine/timer.h"
#include "engine/tween.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

double now_ms() {
    using namespace std::chrono;
    // The steady clock never runs backwards, so differences are never negative; a single value
    // means nothing by itself.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void collect_pre_order(Node *node, std::vector<NodeRef> &out) {
    out.emplace_back(node);
    for (int i = 0; i < node->child_count(); ++i)
        collect_pre_order(node->child(i), out);
}

void collect_post_order(Node *node, std::vector<NodeRef> &out) {
    for (int i = 0; i < node->child_count(); ++i)
        collect_post_order(node->child(i), out);
    out.emplace_back(node);
}

enum class Pick { Keep, Run, Drop };

// Takes the calls that `pick` says run out of `calls`, in order, and drops the ones it says go;
// the rest stay in order. A frame with nothing due allocates nothing.
template <class C, class F> std::vector<C> take_calls(std::vector<C> &calls, F pick) {
    std::vector<C> run;
    // Counts the calls kept so far and is also the next free place. With keep, run, keep, the
    // third call moves to index 1 and the size becomes 2. `pick` must not add to `calls`, as that
    // could move the vector under the loop.
    size_t kept = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        Pick p = pick(calls[i]);
        if (p == Pick::Run)
            run.push_back(std::move(calls[i]));
        else if (p == Pick::Keep && kept++ != i)
            calls[kept - 1] = std::move(calls[i]);
    }
    calls.erase(calls.begin() + long(kept), calls.end());
    return run;
}

} // namespace

// The root never passes through `enter_subtree`, so its flags and the node count are set by hand
// and it gets no Enter or Ready notice from there.
Tree::Tree() : root_(std::make_unique<Node>("root")) {
    root_->tree_ = this;
    root_->inside_ = true;
    root_->ready_done_ = true;
    nodes_inside_ = 1;
}

Tree::~Tree() {
    // Task frames may hold nodes and refs: they go first, none of them resumed.
    for (TaskEntry &t : tasks_)
        t.handle.destroy();
    tasks_.clear();
    // Everything leaves the tree with its notices before it is destroyed, so exit handlers still
    // see a whole tree around them.
    while (root_->child_count() > 0) {
        std::unique_ptr<Node> top = root_->remove_child(root_->child(-1));
        if (top)
            destroy(std::move(top));
    }
    owned_frees_.clear();
    unregister_node(root_.get());
    root_->inside_ = false;
    root_->tree_ = nullptr;
}

void Tree::set_platform(Platform *platform) {
    // Null brings back the built-in platform, so the pointer is not left empty.
    platform_ = platform ? platform : &fixed_platform_;
}

// Joining and leaving.

void Tree::enter_subtree(Node *top) {
    // Entering takes two passes: Enter from parents to children, then Ready from children to
    // parents, so a node's Ready handler finds its children ready.
    std::vector<NodeRef> order;
    collect_pre_order(top, order);
    for (NodeRef &ref : order) {
        Node *n = ref.get();
        // Parents enter first, so a node whose parent is not inside has been moved away by a handler.
        if (!n || n->inside_ || !n->parent_ || !n->parent_->inside_ || n->parent_->tree_ != this)
            continue;
        n->tree_ = this;
        n->inside_ = true;
        register_node(n);
        // A handler may take the node out again (or drop it): look before each step.
        n->notification(Notice::Enter);
        if (ref.inside_tree())
            n->entered.emit();
        if (ref.inside_tree())
            node_added.emit(n);
    }
    NodeRef top_ref(order.front());
    // Collected only after the Enter handlers have run, so it follows the tree as they left it.
    std::vector<NodeRef> post;
    if (top_ref.inside_tree())
        collect_post_order(top_ref.get(), post);
    for (NodeRef &ref : post) {
        Node *n = ref.get();
        if (!n || !n->inside_ || n->ready_done_)
            continue;
        // Set before the notice, so a nested entry cannot send Ready twice. Leaving the tree does
        // not clear it here, so a node that comes back gets Enter again but not Ready.
        n->ready_done_ = true;
        n->notification(Notice::Ready);
        if (ref.alive())
            n->ready.emit();
    }
}

void Tree::exit_subtree(Node *top) {
    // Leaving runs in stages: every node is marked, Exiting goes out while the nodes are still
    // inside, all of them are detached, and only then does Exited go out. `top` is walked a second
    // time through its plain pointer, so it must outlive its own Exiting handlers.
    std::vector<NodeRef> order;
    collect_post_order(top, order);
    for (NodeRef &ref : order)
        ref->leaving_ = true;
    for (NodeRef &ref : order) {
        Node *n = ref.get();
        if (!n || !n->inside_)
            continue;
        n->notification(Notice::Exiting);
        if (ref.alive())
            n->exiting.emit();
        if (ref.alive())
            node_removed.emit(n);
    }
    // Nodes added under a leaving node during the notices never entered; the walk again picks up
    // exactly what is inside now.
    std::vector<NodeRef> now;
    collect_post_order(top, now);
    order.clear();
    for (NodeRef &ref : now) {
        Node *n = ref.get();
        n->leaving_ = true;
        if (!n->inside_)
            continue;
        // Must come before `tree_` is cleared and while the groups are intact, so that the count,
        // groups and lists let go of the node.
        unregister_node(n);
        n->inside_ = false;
        n->tree_ = nullptr;
        order.push_back(ref);
    }
    for (NodeRef &ref : now)
        if (Node *n = ref.get(); n && !n->inside_)
            n->leaving_ = false;
    // By now the whole subtree is detached, so an Exited handler sees no node of it half inside.
    for (NodeRef &ref : order) {
        Node *n = ref.get();
        if (!n)
            continue;
        n->notification(Notice::Exited);
        if (ref.alive())
            n->exited.emit();
    }
}

void Tree::register_node(Node *node) {
    ++nodes_inside_;
    for (const std::string &g : node->groups_)
        group_add(g, node);
    if (node->processing_ || (node->kind_flags_ & Node::KIND_TIMER))
        lists_dirty_ = true;
    // `flush_frees` discards entries for nodes outside the tree, so a node that enters with the
    // flag set has to be queued again.
    if (node->queued_free_)
        free_queue_.emplace_back(node);
}

void Tree::unregister_node(Node *node) {
    --nodes_inside_;
    for (const std::string &g : node->groups_)
        group_remove(g, node);
    if (node->processing_ || (node->kind_flags_ & Node::KIND_TIMER))
        lists_dirty_ = true;
}

void Tree::group_add(const std::string &group, Node *node) {
    auto it = groups_.find(group);
    if (it == groups_.end())
        it = groups_.emplace(group, Group{}).first;
    Group &g = it->second;
    // `slot` maps each member to its index in `members`. A node already in the group fails the
    // insert and is not added twice.
    if (!g.slot.emplace(node, g.members.size()).second)
        return;
    g.members.push_back(node);
    g.sorted = false;
}

void Tree::group_remove(const std::string &group, Node *node) {
    auto it = groups_.find(group);
    if (it == groups_.end())
        return;
    Group &g = it->second;
    auto at = g.slot.find(node);
    if (at == g.slot.end())
        return;
    // The last member fills the gap, so removal shifts nothing: taking A out of A, B, C leaves C,
    // B with C's slot now 0. The order is lost, hence the cleared `sorted`.
    size_t i = at->second;
    g.slot.erase(at);
    if (i + 1 != g.members.size()) {
        g.members[i] = g.members.back();
        g.slot[g.members[i]] = i;
        g.sorted = false;
    }
    g.members.pop_back();
    if (g.members.empty())
        groups_.erase(it);
}

std::vector<Node *> Tree::group(std::string_view name) {
    auto it = groups_.find(name);
    if (it == groups_.end())
        return {};
    Group &g = it->second;
    // Members join in any order and siblings move; tree order is settled on demand.
    if (!g.sorted || lists_dirty_) {
        std::stable_sort(g.members.begin(), g.members.end(),
                         [](const Node *a, const Node *b) { return a->is_before(b); });
        // Sorting moved the members, and `group_remove` relies on these indexes.
        for (size_t i = 0; i < g.members.size(); ++i)
            g.slot[g.members[i]] = i;
        g.sorted = true;
    }
    // A copy, so the caller may change the group while walking it. The pointers are plain ones and
    // do not tell when a node is freed.
    return g.members;
}

// Notices.

void Tree::notify(Notice notice) {
    // The nodes are listed before the first handler runs: one that joins during the notice does
    // not get it from this walk, and one that leaves before its turn is skipped.
    std::vector<NodeRef> order;
    collect_pre_order(root_.get(), order);
    for (NodeRef &ref : order) {
        Node *n = ref.get();
        if (n && n->inside_ && n->tree_ == this)
            n->notification(notice);
    }
    notified.emit(notice);
}

void Tree::request_close() {
    // Cleared first, so only a hold set during this notice can keep the app open.
    quit_held_ = false;
    notify(Notice::CloseRequest);
    if (!quit_held_)
        quit(0);
}

void Tree::quit(int code) {
    // Only records the wish; a step already running still goes through to its end.
    quit_requested_ = true;
    exit_code_ = code;
}

// Calls.

void Tree::defer(const Node *owner, std::function<void()> fn) {
    if (!fn)
        return;
    // Whether there was an owner is stored separately, because the handle of a freed owner is as
    // empty as that of a call made without one.
    deferred_.push_back(Call{NodeRef(owner), owner != nullptr, std::move(fn)});
    sweep_dead_calls();
}

void Tree::after_frames(const Node *owner, int frames, std::function<void()> fn) {
    if (!fn)
        return;
    if (frames <= 0)
        return defer(owner, std::move(fn));
    // Counted from the frame last started: asked for during frame 10 with `frames` 1, the call is
    // due in frame 11. Zero or fewer frames became a deferred call above.
    frame_calls_.push_back(
        FrameCall{Call{NodeRef(owner), owner != nullptr, std::move(fn)}, frames_started_ + frames});
    sweep_dead_calls();
}

void Tree::after_seconds(const Node *owner, double seconds, std::function<void()> fn) {
    if (!fn)
        return;
    // Infinity or NaN would never count down to zero, so the call becomes due at the next timer
    // pass.
    if (!std::isfinite(seconds))
        seconds = 0.0;
    timed_calls_.push_back(TimedCall{Call{NodeRef(owner), owner != nullptr, std::move(fn)}, seconds});
    sweep_dead_calls();
}

void Tree::sweep_dead_calls() {
    // A call of a freed owner never runs, but it holds its slot (and the owner's handle) until it is
    // reached; thousands of nodes made and freed between two frames would pile them up.
    static constexpr size_t SWEEP_FROM = 1024;
    const size_t waiting = pending_calls();
    // Sweeping again only once the total has doubled keeps the cost per call low: if 3000 calls
    // survive a sweep, the next waits for 6000.
    if (waiting < SWEEP_FROM || waiting < 2 * calls_swept_at_)
        return;
    // The runners move calls out of these vectors before running them, so a sweep started from a
    // running call does not disturb the batch being walked.
    std::erase_if(deferred_, [](const Call &c) { return !c.owner_alive(); });
    std::erase_if(frame_calls_, [](const FrameCall &c) { return !c.call.owner_alive(); });
    std::erase_if(timed_calls_, [](const TimedCall &c) { return !c.call.owner_alive(); });
    calls_swept_at_ = pending_calls();
}

void Tree::post(std::function<void()> fn) {
    if (!fn)
        return;
    // The lock lets other threads hand work to the tree. A posted call has no owner, so it runs
    // whatever has been freed since.
    std::lock_guard<std::mutex> lock(posted_mutex_);
    posted_.push_back(std::move(fn));
}

void Tree::run_posted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(posted_mutex_);
        // Only the swap happens under the lock. The calls run without it, so one of them may post
        // again without deadlock; that new call waits for the next frame.
        batch.swap(posted_);
    }
    for (auto &fn : batch)
        fn();
}

void Tree::run_frame_calls() {
    if (frame_calls_.empty())
        return;
    std::vector<FrameCall> due = take_calls(
        frame_calls_, [&](FrameCall &c) { return c.due_frame <= frames_started_ ? Pick::Run : Pick::Keep; });
    // The owner is checked right before each call, since an earlier one in the batch may have
    // freed it.
    for (FrameCall &c : due)
        if (c.call.owner_alive())
            c.call.fn();
}

void Tree::flush_deferred() {
    int budget = MAX_DEFERRED_PER_FRAME;
    run_deferred(budget);
}

bool Tree::run_deferred(int &budget) {
    while (!deferred_.empty()) {
        std::vector<Call> batch;
        // Calls deferred by this batch land in the emptied queue and run in the next turn of the
        // loop, as long as the budget lasts.
        batch.swap(deferred_);
        size_t i = 0;
        // Calls of freed owners are dropped without counting against the cap.
        for (; i < batch.size() && budget > 0; ++i)
            if (batch[i].owner_alive()) {
                --budget;
                batch[i].fn();
            }
        if (i < batch.size()) {
            // Over the cap: the rest go first next frame.
            std::vector<Call> rest(std::make_move_iterator(batch.begin() + long(i)),
                                   std::make_move_iterator(batch.end()));
            // The leftovers are older than anything deferred meanwhile, so they stay ahead. With a
            // budget of 4 and 6 live calls, the fifth and sixth come before those the first four
            // added.
            rest.insert(rest.end(), std::make_move_iterator(deferred_.begin()),
                        std::make_move_iterator(deferred_.end()));
            deferred_ = std::move(rest);
            log_line::warn("ENGINE_DEFERRED", "more than " + std::to_string(MAX_DEFERRED_PER_FRAME) +
                                                  " deferred calls in one frame; " +
                                                  std::to_string(deferred_.size()) + " wait for the next");
            return false;
        }
    }
    return true;
}

void Tree::settle() {
    // One budget covers all rounds. Calls can upset the layout and a layout pass can defer calls,
    // so the two alternate until neither has work, the budget is spent or the round limit is
    // reached.
    int budget = MAX_DEFERRED_PER_FRAME;
    for (int round = 0; round < MAX_SETTLE_ROUNDS; ++round) {
        bool drained = run_deferred(budget);
        bool changed = layout_pass_ ? layout_pass_() : false;
        if (!drained || (!changed && deferred_.empty()))
            break;
    }
}

// Freeing.

void Tree::schedule_free(Node *node) {
    free_queue_.emplace_back(node);
}

void Tree::free_later(std::unique_ptr<Node> node) {
    if (!node)
        return;
    if (node->parent_) {
        // Still owned by its parent: free it the ordinary way.
        node.release()->queue_free();
        return;
    }
    // `flush_frees` takes queued nodes from their parents, and this one has none, so the tree
    // holds it itself until then.
    node->queued_free_ = true;
    owned_frees_.push_back(std::move(node));
}

void Tree::destroy(std::unique_ptr<Node> node) {
    // `node` must not be null. Predelete reaches the whole subtree before any of it is deleted by
    // the reset below, so handlers can still look at parents and children.
    std::vector<NodeRef> order;
    collect_pre_order(node.get(), order);
    for (NodeRef &ref : order)
        if (Node *n = ref.get())
            n->notification(Notice::Predelete);
    node.reset();
}

void Tree::flush_frees() {
    // Exit and delete notices may queue more; a few passes take those in the same frame.
    for (int pass = 0; pass < 8 && (!free_queue_.empty() || !owned_frees_.empty()); ++pass) {
        // Swapped out so that notices can queue further frees while this batch is walked. What is
        // left after eight passes waits for the next flush.
        std::vector<NodeRef> queue;
        queue.swap(free_queue_);
        // Latest first: a list cleared front to back then leaves its parent from the end, which
        // costs nothing to close up.
        for (auto r = queue.rbegin(); r != queue.rend(); ++r) {
            Node *n = r->get();
            // A node that left the tree meanwhile belongs to whoever took it.
            if (!n || !n->queued_free_ || !n->inside_ || n->tree_ != this || !n->parent_)
                continue;
            std::unique_ptr<Node> owned = n->parent_->remove_child(n);
            if (owned)
                destroy(std::move(owned));
        }
        std::vector<std::unique_ptr<Node>> owned;
        owned.swap(owned_frees_);
        for (auto &n : owned)
            destroy(std::move(n));
    }
}

void Tree::start_task(const Node *owner, Task task) {
    Task::Handle h = task.release();
    if (!h)
        return;
    Task::promise_type &p = h.promise();
    p.tree = this;
    p.owner = NodeRef(owner);
    p.bound = owner != nullptr;
    // Listed before it first runs, so the tree already owns the frame. The body then runs at once
    // up to its first suspension, and a task that finishes there stays listed until the next
    // sweep.
    tasks_.push_back(TaskEntry{p.owner, p.bound, h});
    h.resume();
}

void Tree::sweep_tasks() {
    // Finished tasks go, and so do those whose owner has been freed. A coroutine may only be
    // destroyed while suspended, so this must not be called from inside a task.
    std::erase_if(tasks_, [](TaskEntry &t) {
        if (!t.handle.done() && (!t.bound || t.owner.alive()))
            return false;
        t.handle.destroy();
        return true;
    });
}

// Scenes.

void Tree::register_scene(std::string name, SceneFactory factory) {
    scenes_[std::move(name)] = std::move(factory);
}

bool Tree::has_scene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

std::vector<std::string> Tree::scene_names() const {
    std::vector<std::string> out;
    for (auto &[name, f] : scenes_)
        out.push_back(name);
    return out;
}

std::unique_ptr<Node> Tree::instantiate(std::string_view name) const {
    auto it = scenes_.find(name);
    // A scene registered with an empty factory passes `has_scene` but still yields nothing here.
    if (it == scenes_.end() || !it->second)
        return nullptr;
    return it->second();
}

bool Tree::change_scene(std::string_view name) {
    if (!has_scene(name)) {
        log_line::warn("ENGINE_SCENE", "no scene named " + std::string(name));
        return false;
    }
    // Only noted, so the scene asking for the change is not destroyed under its own code. The last
    // valid request before the change wins, and an unknown name leaves an earlier one standing.
    pending_scene_ = std::string(name);
    scene_change_pending_ = true;
    return true;
}

bool Tree::start_scene(std::string_view name) {
    if (!change_scene(name))
        return false;
    // Applied at once, which destroys the current scene here; its own handlers should use
    // `change_scene`.
    apply_scene_change();
    return current_scene() != nullptr;
}

void Tree::apply_scene_change() {
    if (!scene_change_pending_)
        return;
    // The request is consumed before any handler runs, so one made while the old scene leaves or
    // the new one enters is kept for the next call.
    scene_change_pending_ = false;
    std::string name = std::move(pending_scene_);
    pending_scene_.clear();
    if (Node *old = current_scene_.get(); old && old->parent_) {
        std::unique_ptr<Node> owned = old->parent_->remove_child(old);
        if (owned)
            destroy(std::move(owned));
    }
    current_scene_.reset();
    // The old scene is already gone by now, so a factory that fails leaves no current scene.
    std::unique_ptr<Node> scene = instantiate(name);
    if (!scene) {
        log_line::error("ENGINE_SCENE", "scene " + name + " could not be built");
        return;
    }
    // Current before it enters, so the scene's own start-up already finds itself current.
    current_scene_ = NodeRef(scene.get());
    if (!root_->add_child(std::move(scene)))
        current_scene_.reset();
}

// The frame.

void Tree::rebuild_lists() {
    process_list_.clear();
    timer_list_.clear();
    // Nothing runs during the walk, so plain pointers do; only the nodes kept get a handle.
    auto collect = [this](auto &self, Node *n) -> void {
        if (n->processing_)
            process_list_.emplace_back(n);
        // Timers are listed whether running or not, so starting or stopping one needs no rebuild.
        if (n->kind_flags_ & Node::KIND_TIMER)
            timer_list_.emplace_back(n);
        for (const std::unique_ptr<Node> &c : n->children_)
            self(self, c.get());
    };
    collect(collect, root_.get());
    lists_dirty_ = false;
    // `group` also sorts anew while the lists are dirty. That flag has just been cleared, so each
    // group must remember for itself that its order may be stale.
    for (auto &[name, g] : groups_)
        g.sorted = false;
}

void Tree::run_process(double dt) {
    if (lists_dirty_)
        rebuild_lists();
    // What a node does only marks the lists dirty; they are rebuilt at the next phase, never
    // during this walk.
    for (const NodeRef &ref : process_list_) {
        // Checked again for each node, as an earlier one may have freed it, paused it or switched
        // off its processing. A node that starts processing during the walk gets its first turn
        // next frame.
        Node *n = ref.get();
        if (n && n->processing_ && n->can_process())
            n->process(dt);
    }
}

void Tree::run_timers(double dt) {
    if (lists_dirty_)
        rebuild_lists();
    for (const NodeRef &ref : timer_list_) {
        Node *n = ref.get();
        // The cast relies on KIND_TIMER being set on Timer nodes only.
        if (n && n->can_process())
            static_cast<Timer *>(n)->advance(dt);
    }
    if (timed_calls_.empty())
        return;
    // Time passes for a bound call only while its owner can process. With 0.02 s left and frames
    // of 0.016 s, 0.004 remains after the first and the call runs in the second. Calls due
    // together run in the order they were added, not by how overdue they are.
    std::vector<TimedCall> due = take_calls(timed_calls_, [&](TimedCall &c) {
        if (c.call.bound) {
            Node *owner = c.call.owner.get();
            if (!owner)
                return Pick::Drop; // the owner is gone: so is the call
            if (owner->can_process())
                c.left -= dt;
        } else {
            c.left -= dt;
        }
        return c.left <= 0.0 ? Pick::Run : Pick::Keep;
    });
    for (TimedCall &c : due)
        if (c.call.owner_alive())
            c.call.fn();
}

void Tree::step(double dt) {
    // A NaN delta would spoil every countdown it is subtracted from, and a negative one would
    // lengthen them.
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    dt = std::min(dt, MAX_FRAME_DELTA);
    double start = now_ms();
    ++frames_started_;

    // Posted work, input and due frame calls come first, so `process` sees their effects in the
    // same frame.
    run_posted();
    if (input_pass_)
        input_pass_();
    run_frame_calls();

    double process_start = now_ms();
    run_process(dt);
    double process_end = now_ms();

    run_timers(dt);
    run_tweens(dt);

    double deferred_start = now_ms();
    // Runs after the passes above so that calls they deferred finish this frame, and before the
    // frees, so those calls still find nodes that were queued for freeing.
    settle();
    double deferred_end = now_ms();

    flush_frees();
    // Comes before the task sweep, so tasks bound to nodes of the old scene are destroyed in this
    // same frame.
    apply_scene_change();
    sweep_tasks();
    if (render_pass_)
        render_pass_();
    frame_drawn.emit();
    ++frame_;

    stats_.process_ms = process_end - process_start;
    stats_.deferred_ms = deferred_end - deferred_start;
    update_stats(dt, now_ms() - start);
}

std::shared_ptr<Tween> Tree::create_tween(const Node &owner) {
    auto tween = std::make_shared<Tween>(&owner);
    tweens_.push_back(tween);
    return tween;
}

void Tree::run_tweens(double dt) {
    if (tweens_.empty())
        return;
    // Tweens made by a tween's callback join next frame.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // A callback may create a tween and make the vector reallocate, so the loop works by index
        // and holds its own reference during the step.
        std::shared_ptr<Tween> t = tweens_[i];
        t->tree_step(dt);
    }
    // Finished tweens are removed only after the walk, which keeps the indexes below `count`
    // valid.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween> &t) { return !t->is_valid(); });
}

void Tree::update_stats(double dt, double frame_ms) {
    stats_.frame_ms = frame_ms;
    stats_.nodes = nodes_inside_;
    stats_.objects = Node::live_count();
    fps_time_ += dt;
    ++fps_frames_;
    // The rate is averaged over at least one second of frame time: at 0.016 s a frame the sum
    // first passes 1 at 63 frames and 1.008 s, giving 62.5. It uses the capped delta, so very long
    // frames count as shorter than they were.
    if (fps_time_ >= 1.0) {
        stats_.fps = fps_frames_ / fps_time_;
        fps_time_ = 0.0;
        fps_frames_ = 0;
    }
}
