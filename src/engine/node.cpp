/*
 * Keeps a tree of named nodes in which a parent owns its children and each child knows its parent
 * and its place in the list. Nodes come in through insert_child() and go out through
 * remove_child(), which rely on link_child() and unlink_child() to keep sibling names unique,
 * indices in step and the name index current. Both also send notices and tell the tree, and
 * handlers run on the way may move nodes, so parentage is checked again after them. Lookups by
 * name, path and pattern all read the same child list.
 */
#include "engine/node.h"

#include "engine/tree.h"

#include <algorithm>
#include <atomic>
#include <charconv>

namespace {

// fetch_add answers the old value, so the first node gets id 1 and two threads creating nodes
// cannot get the same one.
std::atomic<uint64_t> next_node_id{1};
std::atomic<int64_t> live_nodes{0};

// Past this many children a parent keeps a name index, so wide lists (5,000 rows) add and look up
// in constant time.
constexpr size_t NAME_INDEX_FROM = 16;

std::string clean_name(std::string name) {
    // A slash would make the node unreachable by path.
    std::replace(name.begin(), name.end(), '/', '_');
    // get_node() skips empty path parts, so a child with an empty name could not be reached by
    // path.
    if (name.empty())
        name = "Node";
    return name;
}

} // namespace

// The reference shares the node's life record, not the node. ~Node clears the pointer in that
// record, so a reference may outlive its node.
NodeRef::NodeRef(const Node *node) {
    if (node)
        life_ = node->life_;
}

bool NodeRef::inside_tree() const {
    Node *n = get();
    return n && n->inside_tree();
}

bool NodeRef::queued_for_freeing() const {
    Node *n = get();
    return n && n->queued_for_freeing();
}

Node::Node(std::string name)
    : id_(next_node_id.fetch_add(1)), name_(clean_name(std::move(name))),
      life_(std::make_shared<detail::NodeLife>()) {
    // Length of the name as it was asked for. A number added later to keep siblings apart lies
    // beyond it: "Row" stored as "Row2" still has length 3.
    given_length_ = name_.size();
    life_->node = this;
    live_nodes.fetch_add(1);
}

Node::~Node() {
    // Cleared before the rest of the teardown, so references stop leading here while the children
    // are being destroyed.
    life_->node = nullptr;
    if (inside_ && tree_)
        tree_->unregister_node(this);
    // Children go first, while this node is still whole for anything they look at.
    while (!children_.empty())
        children_.pop_back();
    live_nodes.fetch_sub(1);
}

int64_t Node::live_count() {
    return live_nodes.load();
}

void Node::set_name(std::string name) {
    name = clean_name(std::move(name));
    given_length_ = name.size();
    // Comes after the length is updated: giving "Row2" to a node numbered from "Row" changes no
    // text, but the whole of "Row2" now counts as given.
    if (name == name_)
        return;
    if (parent_) {
        name = parent_->unique_child_name(name, this);
        // The index is keyed by views into name_, so the entry has to go while the old text is
        // still in place, and the new one is added only after the assignment.
        parent_->unindex_name(this);
        name_ = std::move(name);
        parent_->index_name(this);
    } else {
        name_ = std::move(name);
    }
}

std::string Node::path() const {
    if (!parent_)
        return name_;
    return parent_->path() + "/" + name_;
}

// Answers `wanted` if no child but `except` has it, otherwise a numbered form. When "Row3" is
// renamed to "Row" and another "Row" exists, it stays "Row3"; a suffix starting with 0, as in
// "Row05", does not count as such a number.
std::string Node::unique_child_name(const std::string &wanted, const Node *except) const {
    auto taken = [&](const std::string &candidate) {
        Node *hit = find_child(candidate);
        return hit && hit != except;
    };
    if (!taken(wanted))
        return wanted;
    // A node renamed to the name it was numbered from keeps its number.
    if (except && except->parent_ == this && except->name_.size() > wanted.size() &&
        except->name_.compare(0, wanted.size(), wanted) == 0 && except->name_[wanted.size()] != '0' &&
        except->name_.find_first_not_of("0123456789", wanted.size()) == std::string::npos)
        return except->name_;
    // "Row" -> "Row2", "Row3", ... Wide lists of one name start from where the last search ended,
    // so adding the n-th "Row" does not try every number before it.
    int &next = suffix_hints_[wanted];
    // A name with no hint yet starts at 0 and is raised to 2, so the first duplicate of "Row"
    // becomes "Row2". The hint only moves up, so numbers freed by removed children are not tried
    // again.
    if (next < 2)
        next = 2;
    for (;; ++next) {
        std::string candidate = wanted + std::to_string(next);
        if (!taken(candidate)) {
            // Returning skips the loop's own increment, so the hint is moved past the number just
            // handed out.
            ++next;
            return candidate;
        }
    }
}

void Node::index_name(Node *child) {
    if (name_index_)
        name_index_->emplace(child->name_, child);
}

void Node::unindex_name(Node *child) {
    if (!name_index_)
        return;
    // The entry is erased only if it points to this child, so a sibling's entry under the same
    // name stays.
    auto it = name_index_->find(child->name_);
    if (it != name_index_->end() && it->second == child)
        name_index_->erase(it);
}

void Node::lists_changed() {
    if (inside_ && tree_)
        tree_->lists_changed();
}

// Restores the rule that index_ equals the position in children_. Children before `index` have not
// moved, so the cost is only that of the tail.
void Node::renumber_from(int index) {
    for (size_t i = size_t(std::max(index, 0)); i < children_.size(); ++i)
        children_[i]->index_ = int(i);
}

void Node::link_child(int index, std::unique_ptr<Node> child) {
    Node *raw = child.get();
    // Done before the child joins the list, so it is compared with its future siblings only. The
    // full current name is the base: a "Row3" arriving where "Row3" exists becomes "Row32".
    raw->name_ = unique_child_name(raw->name_, raw);
    raw->parent_ = this;
    children_.insert(children_.begin() + index, std::move(child));
    renumber_from(index);
    // The sixteenth child triggers the index, built from the whole list with the new child in it;
    // later children are added one by one. It is kept when the list shrinks again.
    if (!name_index_ && children_.size() >= NAME_INDEX_FROM) {
        name_index_ = std::make_unique<std::unordered_map<std::string_view, Node *>>();
        for (auto &c : children_)
            name_index_->emplace(c->name_, c.get());
    } else {
        index_name(raw);
    }
}

std::unique_ptr<Node> Node::unlink_child(int index) {
    // Ownership leaves the slot before the slot is erased, so the child is still alive when its
    // name is taken out of the index.
    std::unique_ptr<Node> child = std::move(children_[size_t(index)]);
    children_.erase(children_.begin() + index);
    unindex_name(child.get());
    renumber_from(index);
    child->parent_ = nullptr;
    child->index_ = -1;
    return child;
}

Node *Node::add_child(std::unique_ptr<Node> &&child) {
    return insert_child(-1, std::move(child));
}

Node *Node::insert_child(int index, std::unique_ptr<Node> &&child) {
    // Refusing a node that has a parent, is this node or is above it keeps the tree free of cycles
    // and double owners. Nothing has been moved yet, so the caller still owns the child after a
    // null answer.
    if (!child || child->parent_ || child.get() == this || child->is_ancestor_of(this))
        return nullptr;
    int n = int(children_.size());
    // Negative positions count from the end, with -1 meaning append: among 3 children, -1 becomes
    // 3 and -2 becomes 2, just before the last.
    if (index < 0)
        index = n + 1 + index;
    index = std::clamp(index, 0, n);
    Node *raw = child.get();
    link_child(index, std::move(child));
    // Handlers of these two notices may take the child away again, so it enters the tree only if
    // this node is still its parent.
    raw->notification(Notice::Parented);
    notification(Notice::ChildOrderChanged);
    // A node on its way out takes no new members into the tree. Entering nodes that the tree's
    // per-frame lists hold (processing ones, timers) mark those lists themselves.
    if (inside_ && tree_ && !leaving_ && raw->parent_ == this)
        tree_->enter_subtree(raw);
    return raw;
}

void Node::move_child(Node *child, int index) {
    if (!child || child->parent_ != this)
        return;
    int n = int(children_.size());
    // The list does not grow here, so -1 is the last existing place: 4 among 5 children, where
    // insert_child() would give 5.
    if (index < 0)
        index = n + index;
    index = std::clamp(index, 0, n - 1);
    int from = child->index_;
    if (from == index)
        return;
    // `index` is the place after the move: taking A from 0 to 2 in A, B, C, D gives B, C, A, D.
    // Parent and name stay the same, so the child neither leaves the tree nor needs a new index
    // entry.
    std::unique_ptr<Node> owned = std::move(children_[size_t(from)]);
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + index, std::move(owned));
    renumber_from(std::min(from, index));
    lists_changed();
    notification(Notice::ChildOrderChanged);
}

std::unique_ptr<Node> Node::detach() {
    if (!parent_)
        return nullptr;
    return parent_->remove_child(this);
}

std::unique_ptr<Node> Node::remove_child(Node *child) {
    // A child already leaving is refused, so an exit handler cannot start a second removal of it.
    if (!child || child->parent_ != this || child->leaving_)
        return nullptr;
    // The exit runs while the child is still linked, so its parent and path hold for the handlers.
    if (child->inside_ && child->tree_) {
        child->tree_->exit_subtree(child);
        // A handler of the exit may have moved it already.
        if (child->parent_ != this)
            return nullptr;
    }
    // index_ is read only now, since handlers may have added or removed siblings.
    std::unique_ptr<Node> owned = unlink_child(child->index_);
    owned->notification(Notice::Unparented);
    notification(Notice::ChildOrderChanged);
    return owned;
}

void Node::remove_child_later(Node *child) {
    std::unique_ptr<Node> taken = remove_child(child);
    // With no tree to hand it to, the removed child is destroyed when `taken` goes out of scope.
    if (taken && tree_)
        tree_->free_later(std::move(taken));
}

bool Node::reparent(Node *new_parent, int index) {
    // Checked before detaching, so a move below itself is refused with the node still in its old
    // place.
    if (!new_parent || new_parent == this || is_ancestor_of(new_parent))
        return false;
    if (!parent_)
        return false;
    std::unique_ptr<Node> owned = detach();
    if (!owned)
        return false;
    // The index applies to the list without this node, which matters when the new parent is the
    // old one.
    return new_parent->insert_child(index, std::move(owned)) != nullptr;
}

Node *Node::child(int index) const {
    // Counts from the end, so -1 is the last child; what is still out of range answers null.
    if (index < 0)
        index += int(children_.size());
    if (index < 0 || index >= int(children_.size()))
        return nullptr;
    return children_[size_t(index)].get();
}

// Lets a caller loop while the child list itself changes. The pointers own nothing and do not keep
// the children alive.
std::vector<Node *> Node::children_copy() const {
    std::vector<Node *> out;
    out.reserve(children_.size());
    for (auto &c : children_)
        out.push_back(c.get());
    return out;
}

bool Node::is_ancestor_of(const Node *other) const {
    if (!other)
        return false;
    for (const Node *p = other->parent_; p; p = p->parent_)
        if (p == this)
            return true;
    return false;
}

// Tree order: a node comes before everything below it, and otherwise the order of the siblings on
// the two branches decides.
bool Node::is_before(const Node *other) const {
    if (!other || other == this)
        return false;
    if (is_ancestor_of(other))
        return true;
    if (other->is_ancestor_of(this))
        return false;
    // Walk both up to the pair of siblings under their common ancestor.
    auto depth = [](const Node *n) {
        int d = 0;
        for (; n->parent_; n = n->parent_)
            ++d;
        return d;
    };
    const Node *a = this;
    const Node *b = other;
    int da = depth(a), db = depth(b);
    for (; da > db; --da)
        a = a->parent_;
    for (; db > da; --db)
        b = b->parent_;
    // With depths equal, both climb in step until they share a parent; only then can their indices
    // be compared.
    while (a->parent_ != b->parent_) {
        a = a->parent_;
        b = b->parent_;
        if (!a || !b)
            return false;
    }
    return a->index_ < b->index_;
}

Node *Node::find_child(std::string_view name) const {
    if (name_index_) {
        auto it = name_index_->find(name);
        return it == name_index_->end() ? nullptr : it->second;
    }
    for (auto &c : children_)
        if (c->name_ == name)
            return c.get();
    return nullptr;
}

// `index` counts matches, not children: it is lowered only when the name fits, so 1 answers the
// second child given that name.
Node *Node::find_given(std::string_view name, int index) const {
    for (auto &c : children_)
        if (c->given_name() == name && index-- == 0)
            return c.get();
    return nullptr;
}

std::vector<Node *> Node::children_given(std::string_view name) const {
    std::vector<Node *> out;
    for (auto &c : children_)
        if (c->given_name() == name)
            out.push_back(c.get());
    return out;
}

Node *Node::get_node(std::string_view path) const {
    const Node *at = this;
    // A leading slash starts from the topmost node, whose own name is not part of the path: "/A/B"
    // looks for A among its children. An empty path answers this node.
    if (!path.empty() && path.front() == '/') {
        while (at->parent_)
            at = at->parent_;
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Going above the topmost node gives null, which ends the search below.
            at = at->parent_;
        } else {
            at = at->find_child(part);
        }
        if (!at)
            return nullptr;
    }
    return const_cast<Node *>(at);
}

bool Node::name_matches(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match: remember the last star and retry from one character further.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Lets the last star take one more character and tries the rest again. For "Row12"
            // against "R*2" the star grows from nothing to "ow1", and then the 2 matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so "Row*" accepts "Row".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

// Visits each child before what is below it and stops as soon as `visit` answers true. The
// starting node itself is not visited.
template <class Visit> bool walk_below(const Node *node, bool recursive, Visit &visit) {
    for (int i = 0; i < node->child_count(); ++i) {
        Node *c = node->child(i);
        if (visit(c))
            return true;
        if (recursive && walk_below(c, true, visit))
            return true;
    }
    return false;
}

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

} // namespace

Node *Node::find(std::string_view pattern, bool recursive) const {
    // A plain name among direct children can use the name index instead of a walk.
    if (!recursive && !has_wildcards(pattern))
        return find_child(pattern);
    Node *hit = nullptr;
    bool wild = has_wildcards(pattern);
    auto visit = [&](Node *c) {
        if (wild ? name_matches(c->name_, pattern) : c->name_ == pattern) {
            hit = c;
            return true;
        }
        return false;
    };
    walk_below(this, recursive, visit);
    return hit;
}

std::vector<Node *> Node::find_all(std::string_view pattern, bool recursive) const {
    std::vector<Node *> out;
    auto visit = [&](Node *c) {
        if (name_matches(c->name_, pattern))
            out.push_back(c);
        // Answering false keeps the walk going, so all matches are collected in tree order.
        return false;
    };
    walk_below(this, recursive, visit);
    return out;
}

void Node::queue_free() {
    if (queued_free_)
        return;
    queued_free_ = true;
    // Outside a tree only the flag is set; nothing is freed here.
    if (inside_ && tree_)
        tree_->schedule_free(this);
}

void Node::add_to_group(const std::string &group) {
    // A group is held once at most, so a single erase in remove_from_group() ends the membership.
    if (is_in_group(group))
        return;
    groups_.push_back(group);
    // groups_ keeps the membership in any case; the tree's own record is touched only while the
    // node is inside.
    if (inside_ && tree_)
        tree_->group_add(group, this);
}

void Node::remove_from_group(const std::string &group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it == groups_.end())
        return;
    groups_.erase(it);
    if (inside_ && tree_)
        tree_->group_remove(group, this);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::set_meta(std::string_view key, Value value) {
    meta_[key] = std::move(value);
}

Value Node::get_meta(std::string_view key, Value def) const {
    auto it = meta_.find(key);
    return it == meta_.end() ? def : it->value();
}

bool Node::has_meta(std::string_view key) const {
    return meta_.contains(key);
}

void Node::remove_meta(std::string_view key) {
    json::erase_stable(meta_, key);
}

void Node::set_process(bool on) {
    if (processing_ == on)
        return;
    // Set before the tree is told, so the new value is in place by then.
    processing_ = on;
    lists_changed();
}

void Node::set_process_mode(ProcessMode mode) {
    process_mode_ = mode;
}

// The nearest mode that is not Inherit wins, starting with the node's own. An inheriting child of
// a Disabled parent is Disabled, but a child with a mode of its own is not. If nobody up to the
// top sets one, it is Pausable.
ProcessMode Node::effective_process_mode() const {
    for (const Node *n = this; n; n = n->parent_)
        if (n->process_mode_ != ProcessMode::Inherit)
            return n->process_mode_;
    return ProcessMode::Pausable;
}

bool Node::can_process() const {
    if (!inside_ || !tree_)
        return false;
    ProcessMode mode = effective_process_mode();
    if (mode == ProcessMode::Disabled)
        return false;
    // Pausing stops only Pausable nodes; any other mode that gets this far goes on processing.
    return !(mode == ProcessMode::Pausable && tree_->paused());
}
