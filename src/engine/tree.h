#pragma once
// The scene tree: the root node, the frame (`step`), pausing, the notices every node hears, deferred
// calls and continuations, groups, scene changes, values shared across scenes and quitting.
// The app owns one tree and steps it once per frame; tests build one and step it by hand.
//
// One frame, in order: work posted from other threads, buffered input, "after N frames"
// continuations that are due, `process` in tree order, timers and "after S seconds" continuations,
// tweens, deferred calls alternating with layout (up to 4 rounds), frees, a pending scene change,
// tasks of freed owners destroyed, drawing and presenting, `frame_drawn`, and the frame counter goes
// up by one.

#include "base/json.h"
#include "base/signal.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class Timer;
class Tween;

// Counters for the performance sampler. Times are of the last frame.
struct FrameStats {
    double fps = 0.0;         // frames per second of frame time, over the last whole second
    double frame_ms = 0.0;    // the whole step
    double process_ms = 0.0;  // the `process` phase
    double deferred_ms = 0.0; // deferred calls (with the layout rounds between them)
    int64_t nodes = 0;        // nodes inside the tree
    int64_t objects = 0;      // live nodes in the process, inside a tree or not
};

using SceneFactory = std::function<std::unique_ptr<Node>()>;

class Tree {
public:
    // The real frame time is capped here; the simulation clamps its own step further.
    static constexpr double MAX_FRAME_DELTA = 1.0;
    // Deferred calls run per frame at most; the rest wait for the next frame (a call that keeps
    // queueing itself would otherwise never let the frame end).
    static constexpr int MAX_DEFERRED_PER_FRAME = 100000;
    // Deferred calls and layout alternate at most this often per frame.
    static constexpr int MAX_SETTLE_ROUNDS = 4;

    Tree();
    ~Tree();
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    Node &root() { return *root_; }

    // One frame of `dt` seconds (negative or non-finite counts as 0).
    void step(double dt);
    // Frames completed so far.
    int64_t frame() const { return frame_; }

    // Pausing stops every node whose mode resolves to `Pausable`.
    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Sends a notice to every node inside the tree, in tree order, then emits `notified`.
    void notify(Notice notice);
    Signal<Notice> notified;
    // The close request: every node hears `CloseRequest`; unless one of them calls `hold_quit()`
    // (to save first and quit itself), the app quits after this frame.
    void request_close();
    void hold_quit() { quit_held_ = true; }

    // Every node entering or leaving the tree.
    Signal<Node *> node_added;
    Signal<Node *> node_removed;
    // After the frame has been drawn and presented.
    Signal<> frame_drawn;

    // Calls bound to an owner run only while the owner lives; a null owner binds to nothing.
    // Deferred: later in this frame, after `process`, timers and tweens (one queued by a deferred
    // call runs in the same frame).
    void defer(const Node *owner, std::function<void()> fn);
    // At the start of the `frames`-th frame that begins after this call (0: deferred).
    void after_frames(const Node *owner, int frames, std::function<void()> fn);
    // After `seconds` of frame time in which the owner can process (a null owner always counts).
    void after_seconds(const Node *owner, double seconds, std::function<void()> fn);
    // Runs a task until its first wait; the tree keeps it until it ends or its owner is freed
    // (then it is destroyed at the end of that frame, never resumed). A null owner binds to nothing.
    void start_task(const Node *owner, Task task);
    int task_count() const { return int(tasks_.size()); }
    // Calls waiting (deferred, after frames, after seconds), those of freed owners included until
    // they are swept.
    size_t pending_calls() const { return deferred_.size() + frame_calls_.size() + timed_calls_.size(); }
    // Safe from any thread: runs on the main thread at the start of the next frame.
    void post(std::function<void()> fn);

    // Members of a group inside the tree, in tree order.
    std::vector<Node *> group(std::string_view name);

    // Scenes: factories by name. A change happens at the end of the frame: the current scene is
    // freed and the new one becomes the root's child. `start_scene` changes at once.
    void register_scene(std::string name, SceneFactory factory);
    bool has_scene(std::string_view name) const;
    std::vector<std::string> scene_names() const;
    bool change_scene(std::string_view name);
    bool start_scene(std::string_view name);
    std::unique_ptr<Node> instantiate(std::string_view name) const;
    Node *current_scene() const { return current_scene_.get(); }

    // What modules share across the scenes of this tree (a loading band's hand-off to the next):
    // one `T` per type, made on first use, outliving scene changes and freed after the last node.
    // Main thread only.
    template <class T> T &shared() {
        std::shared_ptr<void> &slot = shared_[typeid(T)];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }
    // The shared `T` when one was made, else null.
    template <class T> T *shared_if_made() const {
        auto it = shared_.find(typeid(T));
        return it == shared_.end() ? nullptr : static_cast<T *>(it->second.get());
    }

    void quit(int code = 0);
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }

    // A tween bound to `owner`: it stands still while the owner cannot process and dies with it.
    // It starts with the next tween phase.
    std::shared_ptr<Tween> create_tween(const Node &owner);
    // Live tweens (finished and killed ones leave at the tween phase).
    int tween_count() const { return int(tweens_.size()); }

    // Hooks of the later engine layers. Layout returns whether it changed anything.
    void set_input_pass(std::function<void()> fn) { input_pass_ = std::move(fn); }
    void set_layout_pass(std::function<bool()> fn) { layout_pass_ = std::move(fn); }
    void set_render_pass(std::function<void()> fn) { render_pass_ = std::move(fn); }

    // Services the later layers keep per tree (the interface's context), one per type. The tree
    // does not own them: each sets its entry and clears it (null) before it goes; the entries die
    // with the tree.
    template <class T> void set_service(T *service) {
        if (service)
            services_[typeid(T)] = service;
        else
            services_.erase(typeid(T));
    }
    template <class T> T *service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T *>(it->second);
    }

    // The device (a `FixedPlatform` until the app installs itself).
    Platform &platform() { return *platform_; }
    void set_platform(Platform *platform);

    const FrameStats &stats() const { return stats_; }
    int64_t node_count() const { return nodes_inside_; }

    // Takes a detached node and destroys it with the end-of-frame frees.
    void free_later(std::unique_ptr<Node> node);

    // Frees the nodes queued for freeing now (the end-of-frame pass; tests call it too).
    void flush_frees();
    // Runs the deferred calls now (with those they queue), under the per-frame cap.
    void flush_deferred();
    void run_posted();

private:
    friend class Node;

    struct Call {
        NodeRef owner;
        bool bound = false;
        std::function<void()> fn;
        bool owner_alive() const { return !bound || owner.alive(); }
    };
    struct FrameCall {
        Call call;
        int64_t due_frame;
    };
    struct TimedCall {
        Call call;
        double left;
    };
    struct Group {
        std::vector<Node *> members;
        // Where each member sits in `members`, so leaving is constant time.
        std::unordered_map<Node *, size_t> slot;
        bool sorted = true;
    };

    // Called by nodes as they join and leave.
    void enter_subtree(Node *top);
    void exit_subtree(Node *top);
    void register_node(Node *node);
    void unregister_node(Node *node);
    void group_add(const std::string &group, Node *node);
    void group_remove(const std::string &group, Node *node);
    void schedule_free(Node *node);
    void lists_changed() { lists_dirty_ = true; }

    void rebuild_lists();
    void run_frame_calls();
    void run_process(double dt);
    void run_timers(double dt);
    void run_tweens(double dt);
    void settle();
    // False when the budget ran out with calls left.
    bool run_deferred(int &budget);
    void apply_scene_change();
    // Drops the calls of freed owners once a queue has doubled since the last sweep, so windows
    // opened and closed between frames leave nothing behind.
    void sweep_dead_calls();
    void destroy(std::unique_ptr<Node> node);
    void update_stats(double dt, double frame_ms);

    // Before the root, so the shared values outlive every node.
    std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;
    std::unique_ptr<Node> root_;
    FixedPlatform fixed_platform_;
    Platform *platform_ = &fixed_platform_;

    bool paused_ = false;
    bool quit_held_ = false;
    bool quit_requested_ = false;
    int exit_code_ = 0;
    int64_t frame_ = 0;
    int64_t frames_started_ = 0;
    int64_t nodes_inside_ = 0;

    std::vector<Call> deferred_;
    std::vector<FrameCall> frame_calls_;
    std::vector<TimedCall> timed_calls_;
    size_t calls_swept_at_ = 0;
    std::mutex posted_mutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<NodeRef> free_queue_;
    std::vector<std::unique_ptr<Node>> owned_frees_;

    bool lists_dirty_ = true;
    std::vector<NodeRef> process_list_;
    std::vector<NodeRef> timer_list_;
    std::map<std::string, Group, std::less<>> groups_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    struct TaskEntry {
        NodeRef owner;
        bool bound = false;
        Task::Handle handle;
    };
    std::vector<TaskEntry> tasks_;
    void sweep_tasks();

    std::map<std::string, SceneFactory, std::less<>> scenes_;
    NodeRef current_scene_;
    std::string pending_scene_;
    bool scene_change_pending_ = false;

    std::function<void()> input_pass_;
    std::function<bool()> layout_pass_;
    std::function<void()> render_pass_;
    std::unordered_map<std::type_index, void *> services_;

    FrameStats stats_;
    double fps_time_ = 0.0;
    int fps_frames_ = 0;
};
