#pragma once
// The scene tree's node. A parent owns its children in order; detaching hands the subtree back to the
// caller with its children, metadata and groups intact, so parked pages and windows can be re-attached
// later. Nodes are freed at the end of the frame (`queue_free`); other code holds them through
// `NodeRef`, which expires when the node is destroyed. The tree (tree.h) drives the notifications
// and the per-frame `process`.

#include "base/json.h"
#include "base/signal.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Node;
class Tree;

// What a node hears. The first group is its own life; the second is sent to every node of the tree.
enum class Notice {
    Enter,             // joined a tree (parents hear it before their children)
    Ready,             // once per node, the first time it is in a tree; children first
    Exiting,           // about to leave the tree (still inside)
    Exited,            // has left the tree
    Predelete,         // about to be destroyed by the tree
    Parented,          // got a parent
    Unparented,        // lost its parent
    ChildOrderChanged, // a child was added, removed or moved
    BackRequest,       // the system back button (Escape on desktop)
    CloseRequest,      // the window or app is asked to close
    AppPaused,         // sent to the background (desktop: minimised)
    AppResumed,        // back in the foreground
    FocusIn,
    FocusOut,
    LanguageChanged,
    ViewResized,
};

// Whether a node runs while the tree is paused. `Inherit` takes the parent's; the root counts as
// `Pausable`. `Disabled` stops the node and everything inheriting from it (processing, timers,
// tweens) whether paused or not.
enum class ProcessMode { Inherit, Pausable, Always, Disabled };

namespace detail {
struct NodeLife {
    Node *node = nullptr;
};
} // namespace detail

// A node's children in order, read in place from the node's own list: views from separate calls walk
// the same list, so their iterators pair up. Adding, removing or moving a child of that node spoils
// every walk of it under way; a caller that changes the children as it goes walks
// `Node::children_copy()`.
class NodeChildren {
public:
    class iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        // A read gives the pointer by value, which the classic categories allow for input only.
        using iterator_category = std::input_iterator_tag;
        using value_type = Node *;
        using difference_type = std::ptrdiff_t;
        using reference = Node *;

        iterator() = default;
        Node *operator*() const { return at_->get(); }
        Node *operator[](difference_type n) const { return at_[n].get(); }
        iterator &operator++() {
            ++at_;
            return *this;
        }
        iterator operator++(int) { return iterator(at_++); }
        iterator &operator--() {
            --at_;
            return *this;
        }
        iterator operator--(int) { return iterator(at_--); }
        iterator &operator+=(difference_type n) {
            at_ += n;
            return *this;
        }
        iterator &operator-=(difference_type n) {
            at_ -= n;
            return *this;
        }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const iterator &a, const iterator &b) { return a.at_ - b.at_; }
        bool operator==(const iterator &) const = default;
        auto operator<=>(const iterator &) const = default;

    private:
        friend class NodeChildren;
        explicit iterator(const std::unique_ptr<Node> *at) : at_(at) {}
        const std::unique_ptr<Node> *at_ = nullptr;
    };

    iterator begin() const { return iterator(list_->data()); }
    iterator end() const { return iterator(list_->data() + list_->size()); }
    std::size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }
    Node *operator[](std::size_t index) const { return (*list_)[index].get(); }
    Node *front() const { return list_->front().get(); }
    Node *back() const { return list_->back().get(); }

private:
    friend class Node;
    explicit NodeChildren(const std::vector<std::unique_ptr<Node>> &list) : list_(&list) {}
    const std::vector<std::unique_ptr<Node>> *list_;
};

// A weak handle: empty once the node is destroyed.
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Node *node);
    Node *get() const { return life_ ? life_->node : nullptr; }
    template <class T> T *as() const { return dynamic_cast<T *>(get()); }
    bool alive() const { return get() != nullptr; }
    bool inside_tree() const;
    bool queued_for_freeing() const;
    explicit operator bool() const { return alive(); }
    Node *operator->() const { return get(); }
    void reset() { life_.reset(); }
    bool operator==(const NodeRef &o) const { return get() == o.get(); }

private:
    std::shared_ptr<detail::NodeLife> life_;
};

class Node {
public:
    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    // Identity. Ids are never reused within a run.
    uint64_t id() const { return id_; }
    const std::string &name() const { return name_; }
    // Sibling names are unique: a taken name gets a number appended ("Row" -> "Row2").
    void set_name(std::string name);
    // The name as it was asked for, before any number was appended ("Row" for "Row2"); a node
    // named "Row2" on purpose answers "Row2".
    std::string_view given_name() const { return std::string_view(name_).substr(0, given_length_); }
    // "root/Shell/Page", for logs.
    std::string path() const;

    // Structure. Adding returns the node (nullptr, and the pointer left with the caller, when the
    // child is this node or one of its ancestors). Negative indexes count from the end (-1: last).
    Node *add_child(std::unique_ptr<Node> &&child);
    Node *insert_child(int index, std::unique_ptr<Node> &&child);
    template <class T> T *add(std::unique_ptr<T> &&child) {
        T *raw = child.get();
        std::unique_ptr<Node> base(std::move(child));
        if (add_child(std::move(base)))
            return raw;
        child.reset(static_cast<T *>(base.release()));
        return nullptr;
    }
    template <class T, class... Args> T *make_child(Args &&...args) {
        return add(std::make_unique<T>(std::forward<Args>(args)...));
    }
    void move_child(Node *child, int index);
    // Takes this node out of its parent; the subtree keeps its state. Null for a parentless node
    // and for one whose exit notices are running.
    std::unique_ptr<Node> detach();
    std::unique_ptr<Node> remove_child(Node *child);
    // Takes `child` out now and frees it at the end of the frame: the press that removes it may come
    // from inside it. Outside a tree it is freed at once.
    void remove_child_later(Node *child);
    // Moves this node under `new_parent` at `index`; false when that would make a cycle.
    bool reparent(Node *new_parent, int index = -1);

    Node *parent() const { return parent_; }
    int child_count() const { return int(children_.size()); }
    Node *child(int index) const;
    NodeChildren children() const { return NodeChildren(children_); }
    // The children as they are now, for a caller that adds, removes or moves them while it walks.
    std::vector<Node *> children_copy() const;
    // Position among the parent's children, -1 without a parent.
    int index() const { return index_; }
    bool is_ancestor_of(const Node *other) const;
    // Tree order (parent before children, then sibling order); both must share a root.
    bool is_before(const Node *other) const;

    // Lookup. `find_child`: a direct child by exact name. `get_node`: a relative path "A/B" ("..":
    // the parent). `find`: the first node below this one, depth first in child order, whose name
    // matches a pattern with `*` (any run) and `?` (one character); `find_all`: every match.
    Node *find_child(std::string_view name) const;
    // Repeated rows: the `index`-th direct child (in child order) given exactly `name`, whatever
    // number it was made unique with; `children_given` lists them all.
    Node *find_given(std::string_view name, int index = 0) const;
    std::vector<Node *> children_given(std::string_view name) const;
    Node *get_node(std::string_view path) const;
    Node *find(std::string_view pattern, bool recursive = true) const;
    std::vector<Node *> find_all(std::string_view pattern, bool recursive = true) const;
    static bool name_matches(std::string_view name, std::string_view pattern);

    // Freeing: at the end of the frame the node leaves its parent and is destroyed. A node that has
    // left the tree by then belongs to whoever took it and is left alone (it stays marked, and goes
    // at the end of the first frame after it is attached again). To free a node already detached,
    // hand it to `Tree::free_later`.
    void queue_free();
    bool queued_for_freeing() const { return queued_free_; }

    // The tree, when the node is inside one.
    Tree *tree() const { return tree_; }
    bool inside_tree() const { return inside_; }
    bool is_ready() const { return ready_done_; }

    // Groups survive detaching; the tree answers queries over the nodes inside it.
    void add_to_group(const std::string &group);
    void remove_from_group(const std::string &group);
    bool is_in_group(std::string_view group) const;
    const std::vector<std::string> &groups() const { return groups_; }

    // Metadata (the marks other modules put on nodes).
    void set_meta(std::string_view key, Value value);
    Value get_meta(std::string_view key, Value def = nullptr) const;
    bool has_meta(std::string_view key) const;
    void remove_meta(std::string_view key);
    Dict &meta() { return meta_; }
    const Dict &meta() const { return meta_; }

    // Per-frame processing, off until switched on.
    void set_process(bool on);
    bool is_processing() const { return processing_; }
    void set_process_mode(ProcessMode mode);
    ProcessMode process_mode() const { return process_mode_; }
    // The mode after inheritance.
    ProcessMode effective_process_mode() const;
    // Inside a tree, not disabled, and not stopped by the tree's pause.
    bool can_process() const;

    // Signals of the node's own life. A handler never destroys the node whose signal is running
    // (the signal is part of it): `queue_free` or `Tree::free_later` instead.
    Signal<> entered;
    Signal<> ready;
    Signal<> exiting;
    Signal<> exited;

    // Live `Node` objects in the process, for the performance counters.
    static int64_t live_count();

protected:
    // Overridden by node kinds. `notification` hears every notice; `process` runs once per frame
    // while processing is on and `can_process()` holds.
    virtual void notification(Notice) {}
    virtual void process(double /*dt*/) {}

    // Node kinds the tree schedules in phases of their own.
    enum KindFlag : uint8_t { KIND_TIMER = 1 };
    uint8_t kind_flags_ = 0;

private:
    friend class Tree;
    friend class NodeRef;

    void link_child(int index, std::unique_ptr<Node> child);
    std::unique_ptr<Node> unlink_child(int index);
    void renumber_from(int index);
    std::string unique_child_name(const std::string &wanted, const Node *except) const;
    void index_name(Node *child);
    void unindex_name(Node *child);
    void lists_changed();

    uint64_t id_;
    std::string name_;
    // How much of `name_` was asked for; the rest is the number that made it unique.
    size_t given_length_ = 0;
    Node *parent_ = nullptr;
    Tree *tree_ = nullptr;
    int index_ = -1;
    std::vector<std::unique_ptr<Node>> children_;
    // Built once a node has many children, so name lookups and suffixing stay cheap.
    std::unique_ptr<std::unordered_map<std::string_view, Node *>> name_index_;
    // Next number to try per taken name; a hint only, every candidate is still checked.
    mutable std::unordered_map<std::string, int> suffix_hints_;
    std::vector<std::string> groups_;
    Dict meta_;
    std::shared_ptr<detail::NodeLife> life_;
    ProcessMode process_mode_ = ProcessMode::Inherit;
    bool processing_ = false;
    bool inside_ = false;
    // Between the exiting and exited notices; such a node refuses to be detached again.
    bool leaving_ = false;
    bool ready_done_ = false;
    bool queued_free_ = false;
};
