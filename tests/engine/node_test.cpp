/*
 * Exercises Node and Tree together: child order, unique names, lookups, attaching and detaching,
 * groups, deferred freeing and processing. Ownership is the common thread: a parent owns its
 * children, detach hands a subtree back as a unique_ptr, and queued nodes go when the tree steps.
 * Tests that need the order of events attach Probe nodes, which write their notices into one list,
 * or connect to the signals of the tree. Raw pointers stay usable only while the node lives, so
 * tests about freeing look through a NodeRef.
 */
#include "engine/node.h"
#include "engine/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Logs its own notices into a shared list as "name:notice".
class Probe : public Node {
public:
    // The list is borrowed and has to outlive the probe, since a line is still written while the
    // node is being destroyed. Null turns the logging off.
    Probe(std::string name, std::vector<std::string> *log) : Node(std::move(name)), log_(log) {}

protected:
    void notification(Notice n) override {
        const char *what = nullptr;
        switch (n) {
        case Notice::Enter:
            what = "enter";
            break;
        case Notice::Ready:
            what = "ready";
            break;
        case Notice::Exiting:
            what = "exiting";
            break;
        case Notice::Exited:
            what = "exited";
            break;
        case Notice::Predelete:
            what = "predelete";
            break;
        // Other notices leave `what` null and are dropped, so the expected lists hold nothing but
        // lifecycle steps.
        default:
            break;
        }
        if (what && log_)
            log_->push_back(name() + ":" + what);
    }

private:
    std::vector<std::string> *log_;
};

// Takes a live child view as well as a plain vector of nodes, so both kinds of result can be
// compared as names.
template <class Nodes> std::vector<std::string> names_of(const Nodes &nodes) {
    std::vector<std::string> out;
    for (Node *n : nodes)
        out.push_back(n->name());
    return out;
}

// Inserting at an index pushes later siblings back: B at 1 lands between A and C. An index of -1
// means the last place, both for moving and for reading, and one past the end reads as null.
TEST(NodeTree, ChildrenKeepTheirOrderThroughInsertAndMove) {
    Node root("R");
    root.make_child<Node>("A");
    root.make_child<Node>("C");
    root.insert_child(1, std::make_unique<Node>("B"));
    root.insert_child(0, std::make_unique<Node>("Z"));
    EXPECT_EQ(names_of(root.children()), (std::vector<std::string>{"Z", "A", "B", "C"}));
    root.move_child(root.find_child("Z"), -1);
    EXPECT_EQ(names_of(root.children()), (std::vector<std::string>{"A", "B", "C", "Z"}));
    // Each child's own index has to follow the inserts and the move, not just the order of the
    // list.
    for (int i = 0; i < root.child_count(); ++i)
        EXPECT_EQ(root.child(i)->index(), i);
    EXPECT_EQ(root.child(-1)->name(), "Z");
    EXPECT_EQ(root.child(9), nullptr);
}

// Arithmetic on iterators and std::find over the children depend on this.
static_assert(std::random_access_iterator<NodeChildren::iterator>);

// Every call reads the node's own list: iterators of separate calls pair up, and a view kept while
// the list grows past its room reads the new list. A copy stands still while its walk removes.
TEST(NodeTree, ChildViewsReadTheOwnListAndACopyStandsStill) {
    Node root("R");
    for (const char *name : {"A", "B", "C", "D"})
        root.make_child<Node>(name);
    Node *c = root.find_child("C");
    // The three iterators come from three separate calls. They can only be compared and subtracted
    // because each call refers to the same list rather than to a copy.
    EXPECT_EQ(std::find(root.children().begin(), root.children().end(), c) - root.children().begin(), 2);
    EXPECT_EQ(root.children().size(), 4u);
    EXPECT_EQ(root.children()[1]->name(), "B");
    EXPECT_EQ(root.children().front()->name(), "A");
    EXPECT_EQ(root.children().back()->name(), "D");
    EXPECT_EQ(root.children().end() - root.children().begin(), 4);

    const NodeChildren view = root.children();
    // Enough children to outgrow the room the list had for four, so a view holding the old storage
    // would now read freed memory.
    for (int i = 0; i < 100; ++i)
        root.make_child<Node>("More");
    EXPECT_EQ(view.size(), 104u);
    EXPECT_EQ(view[2], c);
    EXPECT_EQ(*(view.end() - 1), root.child(-1));

    // The walk needs the copy: each removal shifts the live list, and going through it directly
    // would skip children. remove_child hands back ownership, and reset destroys the node there
    // and then.
    for (Node *child : root.children_copy())
        root.remove_child(child).reset();
    EXPECT_TRUE(root.children().empty());
    EXPECT_EQ(root.children().begin(), root.children().end());
}

// Numbering starts at 2 and takes the first free number, so three rows become Row, Row2 and Row3.
// A node's own name does not count as taken when it is renamed.
TEST(NodeTree, DuplicateSiblingNamesGetSuffixes) {
    Node root("R");
    Node *a = root.make_child<Node>("Row");
    Node *b = root.make_child<Node>("Row");
    Node *c = root.make_child<Node>("Row");
    EXPECT_EQ(a->name(), "Row");
    EXPECT_EQ(b->name(), "Row2");
    EXPECT_EQ(c->name(), "Row3");
    // Renaming into a taken name suffixes too; renaming to one's own name keeps it.
    c->set_name("Row");
    EXPECT_EQ(c->name(), "Row3"); // the first free suffix is its own
    b->set_name("Row");
    EXPECT_EQ(b->name(), "Row2");
    a->set_name("Row");
    EXPECT_EQ(a->name(), "Row");
    // Names are unique among siblings only.
    Node *deep = b->make_child<Node>("Row");
    EXPECT_EQ(deep->name(), "Row");
    EXPECT_EQ(root.find_child("Row2"), b);
}

// A repeated row is found by the name it was given and its place among its namesakes: the numbered
// name of the second "Stage1" ("Stage12") is not the row a caller named "Stage12", and a row given
// "RowIcon" is no "Row".
TEST(NodeTree, RepeatedRowsAreFoundByTheirGivenNameAndIndex) {
    // The second row becomes Stage1 plus 2, which reads exactly like the Stage12 added after it.
    // Plain find_child cannot tell them apart; find_given goes by the name passed in and counts
    // namesakes in child order.
    Node root("R");
    Node *first = root.make_child<Node>("Stage1");
    Node *second = root.make_child<Node>("Stage1");
    Node *twelfth = root.make_child<Node>("Stage12");
    root.make_child<Node>("Stage1Icon");
    Node *third = root.make_child<Node>("Stage1");
    ASSERT_EQ(second->name(), "Stage12");
    EXPECT_EQ(root.find_child("Stage12"), second) << "the numbered name shadows the one given";

    EXPECT_EQ(second->given_name(), "Stage1");
    EXPECT_EQ(twelfth->given_name(), "Stage12");
    EXPECT_EQ(root.find_given("Stage1", 0), first);
    EXPECT_EQ(root.find_given("Stage1", 1), second);
    EXPECT_EQ(root.find_given("Stage1", 2), third);
    // Three rows were given this name, so index 3 is past the last and gives null.
    EXPECT_EQ(root.find_given("Stage1", 3), nullptr);
    EXPECT_EQ(root.find_given("Stage12"), twelfth);
    EXPECT_EQ(root.children_given("Stage1"), (std::vector<Node *>{first, second, third}));

    // The given name survives a move to a parent where the numbered name is free, and a rename
    // back to the name it was numbered from.
    Node other("O");
    second->reparent(&other);
    EXPECT_EQ(other.find_given("Stage1"), second);
    // Index 1 puts the node back between the first and the third namesake, so it is number 1 among
    // them again.
    second->reparent(&root, 1);
    second->set_name("Stage1");
    EXPECT_EQ(root.find_given("Stage1", 1), second);
    // A rename to something else replaces the given name, and the node leaves its former
    // namesakes.
    second->set_name("Stage7");
    EXPECT_EQ(root.children_given("Stage1"), (std::vector<Node *>{first, third}));
}

TEST(NodeTree, WideParentsStayUniqueAndFindable) {
    // Past a few children the parent indexes names; renames and removals must keep it right.
    Node root("R");
    for (int i = 0; i < 40; ++i)
        root.make_child<Node>("Item");
    // The first child keeps the plain name and numbering starts at 2, so the fortieth is Item40.
    EXPECT_EQ(root.child(39)->name(), "Item40");
    Node *n = root.find_child("Item17");
    ASSERT_NE(n, nullptr);
    n->set_name("Special");
    EXPECT_EQ(root.find_child("Item17"), nullptr);
    EXPECT_EQ(root.find_child("Special"), n);
    // Holding the result keeps the node alive; the parent must forget the name all the same.
    std::unique_ptr<Node> gone = n->detach();
    EXPECT_EQ(root.find_child("Special"), nullptr);
    // Item17 is free by now, yet the numbering goes on from 40 instead of filling the gap. Asked
    // for by its full name, Item17 can be had again.
    EXPECT_EQ(root.make_child<Node>("Item")->name(), "Item41");
    EXPECT_EQ(root.make_child<Node>("Item17")->name(), "Item17");
}

// The slash separates the steps of a path, so a name that contained one could not be reached by
// get_node.
TEST(NodeTree, SlashesAndEmptyNamesAreCleaned) {
    Node root("R");
    EXPECT_EQ(root.make_child<Node>("a/b")->name(), "a_b");
    EXPECT_EQ(root.make_child<Node>("")->name(), "Node");
}

TEST(NodeTree, LookupsByChildPathAndPattern) {
    Node root("R");
    Node *shell = root.make_child<Node>("Shell");
    Node *page = shell->make_child<Node>("Page");
    Node *gate = page->make_child<Node>("GateCard");
    Node *gate2 = root.make_child<Node>("Side")->make_child<Node>("GateCardB");
    Node *parked = page->make_child<Node>("GateCard__parked12");

    EXPECT_EQ(root.find_child("Shell"), shell);
    EXPECT_EQ(root.find_child("Page"), nullptr); // direct children only
    EXPECT_EQ(root.get_node("Shell/Page/GateCard"), gate);
    EXPECT_EQ(gate->get_node("../.."), shell);
    // A leading slash starts at the topmost node, here a plain Node without a Tree around it.
    EXPECT_EQ(gate->get_node("/Side/GateCardB"), gate2);
    EXPECT_EQ(root.get_node("Shell/Nope"), nullptr);
    // An empty path has no steps and ends where it began.
    EXPECT_EQ(root.get_node(""), &root);

    struct Case {
        const char *pattern;
        bool recursive;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"GateCard", true, {"GateCard"}},
        {"GateCard", false, {}},
        {"Gate*", true, {"GateCard", "GateCard__parked12", "GateCardB"}},
        {"GateCard?", true, {"GateCardB"}},
        {"*__parked*", true, {"GateCard__parked12"}},
        {"S*", false, {"Shell", "Side"}},
        {"*", false, {"Shell", "Side"}},
        {"?age", true, {"Page"}},
        {"", true, {}},
    };
    // Matches come depth first, parents before children, which puts the two cards under Page ahead
    // of the one under Side. A question mark stands for exactly one character, so `GateCard?`
    // finds neither the bare name nor the parked one. The empty pattern finds nothing.
    for (const Case &c : cases) {
        EXPECT_EQ(names_of(root.find_all(c.pattern, c.recursive)), c.hits) << c.pattern;
        Node *first = root.find(c.pattern, c.recursive);
        // find has to agree with the first entry of find_all, and gives null when there is none.
        EXPECT_EQ(first ? first->name() : "", c.hits.empty() ? "" : c.hits.front()) << c.pattern;
    }
    (void)parked;
}

// A star also matches nothing at all, and the pattern must use up the whole name: aXbXd fails
// a*b*c at its last letter. For *ab on abab the star has to give up its first, shorter match and
// try the later one.
TEST(NodeTree, WildcardMatching) {
    struct Case {
        const char *name;
        const char *pattern;
        bool match;
    };
    const Case cases[] = {
        {"abc", "abc", true},     {"abc", "ab", false},      {"abc", "a*", true},   {"abc", "*c", true},
        {"abc", "a?c", true},     {"abc", "a??c", false},    {"", "*", true},       {"", "?", false},
        {"aXbXc", "a*b*c", true}, {"aXbXd", "a*b*c", false}, {"abab", "*ab", true}, {"ab", "***", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Node::name_matches(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// A node comes before its own descendants in tree order, and a subtree comes before the next
// sibling. A node is not its own ancestor. The path begins with the root's name, without a slash
// in front.
TEST(NodeTree, AncestorsAndTreeOrder) {
    Node root("R");
    Node *a = root.make_child<Node>("A");
    Node *a1 = a->make_child<Node>("A1");
    Node *b = root.make_child<Node>("B");
    EXPECT_TRUE(root.is_ancestor_of(a1));
    EXPECT_TRUE(a->is_ancestor_of(a1));
    EXPECT_FALSE(a1->is_ancestor_of(a));
    EXPECT_FALSE(b->is_ancestor_of(a1));
    EXPECT_FALSE(a->is_ancestor_of(a));
    EXPECT_TRUE(a->is_before(a1));
    EXPECT_TRUE(a1->is_before(b));
    EXPECT_FALSE(b->is_before(a1));
    EXPECT_EQ(a1->path(), "R/A/A1");
}

TEST(NodeTree, RefusesCycles) {
    auto top = std::make_unique<Node>("Top");
    Node *mid = top->make_child<Node>("Mid");
    Node *leaf = mid->make_child<Node>("Leaf");
    // The caller keeps the pointer when the add is refused.
    EXPECT_EQ(leaf->add_child(std::move(top)), nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(mid->reparent(leaf));
    EXPECT_EQ(mid->parent(), top.get());
}

TEST(NodeTree, DetachAndReattachKeepChildrenMetadataAndGroups) {
    Tree tree;
    Node *page = tree.root().make_child<Node>("Page");
    Node *row = page->make_child<Node>("Row");
    row->make_child<Node>("Label");
    page->set_meta("page_cached", true);
    row->add_to_group("rows");
    row->set_process(true);
    EXPECT_EQ(tree.group("rows").size(), 1u);

    // Leaving the tree empties the group as the tree sees it, but Row keeps its membership,
    // metadata and processing flag, which is why they work again after the reattach without being
    // set anew.
    std::unique_ptr<Node> parked = page->detach();
    ASSERT_NE(parked, nullptr);
    EXPECT_FALSE(row->inside_tree());
    EXPECT_TRUE(tree.group("rows").empty());
    // The count includes the root, so 1 means an empty tree and 4 is the root, Page, Row and
    // Label.
    EXPECT_EQ(tree.node_count(), 1);

    Node *back = tree.root().add_child(std::move(parked));
    EXPECT_EQ(back, page);
    EXPECT_TRUE(row->inside_tree());
    EXPECT_EQ(page->get_node("Row/Label")->name(), "Label");
    EXPECT_TRUE(page->get_meta("page_cached").as_bool());
    EXPECT_EQ(tree.group("rows"), std::vector<Node *>{row});
    EXPECT_TRUE(row->is_processing());
    EXPECT_EQ(tree.node_count(), 4);
}

// Enter runs parents first and ready children first, so a node can rely on its children when it
// becomes ready. Leaving goes children first in two passes: the whole subtree hears exiting before
// any of it hears exited. The tree's signals follow the same orders, parents first when added and
// children first when removed.
TEST(NodeTree, EnterFiresOncePerNodeOfAReattachedSubtreeAndReadyOnlyOnce) {
    std::vector<std::string> log;
    std::vector<std::string> tree_wide;
    Tree tree;
    // The subtree is put together outside the tree, so no notice is logged until the whole of it
    // is attached.
    auto page = std::make_unique<Probe>("P", &log);
    page->make_child<Probe>("A", &log)->make_child<Probe>("A1", &log);
    page->make_child<Probe>("B", &log);
    int entered = 0;
    tree.node_added.connect([&](Node *n) { tree_wide.push_back("+" + n->name()); });
    tree.node_removed.connect([&](Node *n) { tree_wide.push_back("-" + n->name()); });
    page->child(0)->entered.connect([&] { ++entered; });

    Node *p = tree.root().add_child(std::move(page));
    EXPECT_EQ(log, (std::vector<std::string>{"P:enter", "A:enter", "A1:enter", "B:enter", "A1:ready",
                                             "A:ready", "B:ready", "P:ready"}));
    log.clear();
    std::unique_ptr<Node> out = p->detach();
    EXPECT_EQ(log, (std::vector<std::string>{"A1:exiting", "A:exiting", "B:exiting", "P:exiting", "A1:exited",
                                             "A:exited", "B:exited", "P:exited"}));
    log.clear();
    tree.root().add_child(std::move(out));
    // The second attach brings the enter notices again but no ready, since these nodes have been
    // ready before.
    EXPECT_EQ(log, (std::vector<std::string>{"P:enter", "A:enter", "A1:enter", "B:enter"}));
    EXPECT_EQ(entered, 2);
    EXPECT_EQ(tree_wide, (std::vector<std::string>{"+P", "+A", "+A1", "+B", "-A1", "-A", "-B", "-P", "+P",
                                                   "+A", "+A1", "+B"}));
}

TEST(NodeTree, ReparentMovesWithinTheTree) {
    Tree tree;
    Node *a = tree.root().make_child<Node>("A");
    Node *b = tree.root().make_child<Node>("B");
    Node *item = a->make_child<Node>("Item");
    b->make_child<Node>("Item");
    int entered = 0;
    // Connected after the first attach, so the count covers the reparent alone.
    item->entered.connect([&] { ++entered; });
    EXPECT_TRUE(item->reparent(b, 0));
    EXPECT_EQ(item->parent(), b);
    EXPECT_EQ(item->index(), 0);
    // Names are made unique again in the new parent, where an Item already lives.
    EXPECT_EQ(item->name(), "Item2");
    EXPECT_TRUE(item->inside_tree());
    EXPECT_EQ(entered, 1);
}

TEST(NodeTree, NodeRefExpiresOnFree) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("Gone");
    Node *child = n->make_child<Node>("Child");
    NodeRef ref(n);
    NodeRef child_ref(child);
    EXPECT_TRUE(ref.alive());
    EXPECT_TRUE(ref.inside_tree());
    EXPECT_FALSE(ref.queued_for_freeing());

    // Only marks the node; it stays a working child until the tree steps, and the ref reports both
    // facts.
    n->queue_free();
    EXPECT_TRUE(ref.alive());
    EXPECT_TRUE(ref.queued_for_freeing());
    EXPECT_EQ(tree.root().find_child("Gone"), n); // still there until the frame ends
    // The step destroys the marked node with its subtree, so the ref to the child, which was never
    // queued itself, expires too.
    tree.step(1.0 / 60);
    EXPECT_FALSE(ref.alive());
    EXPECT_FALSE(child_ref.alive());
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref.inside_tree());
    EXPECT_EQ(tree.root().child_count(), 0);
    EXPECT_EQ(tree.node_count(), 1);
}

// While detached the node belongs to `held`, and freeing it in the step would destroy it twice.
// The mark stays on, so the first step after the reattach frees it.
TEST(NodeTree, DetachedQueuedNodeIsLeftToItsOwnerUntilReattached) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    NodeRef ref(n);
    n->queue_free();
    std::unique_ptr<Node> held = n->detach();
    tree.step(0.0);
    EXPECT_TRUE(ref.alive());
    tree.root().add_child(std::move(held));
    tree.step(0.0);
    EXPECT_FALSE(ref.alive());
}

TEST(NodeTree, FreeLaterDestroysADetachedNodeAtTheEndOfTheFrame) {
    std::vector<std::string> log;
    Tree tree;
    Node *n = tree.root().make_child<Probe>("Overlay", &log);
    NodeRef ref(n);
    // The tree takes over the ownership, so the node lives on without a parent until the step and
    // already counts as queued.
    tree.free_later(n->detach());
    EXPECT_TRUE(ref.alive());
    EXPECT_TRUE(ref.queued_for_freeing());
    tree.step(0.0);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(log.back(), "Overlay:predelete");
}

// Unlike queue_free, this takes the child out of its parent at once, so lookups miss it while the
// object itself lasts until the step.
TEST(NodeTree, RemoveChildLaterTakesItOutNowAndFreesItAtTheFrameEnd) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("Layer");
    NodeRef ref(n);
    tree.root().remove_child_later(n);
    EXPECT_EQ(tree.root().find_child("Layer"), nullptr);
    EXPECT_TRUE(ref.alive());
    tree.step(0.0);
    EXPECT_FALSE(ref.alive());
    // Not a child, or none at all: nothing happens.
    Node other;
    tree.root().remove_child_later(&other);
    tree.root().remove_child_later(nullptr);
    // Outside a tree there is no frame end to wait for.
    Node parent;
    Node *loose = parent.make_child<Node>("Loose");
    NodeRef loose_ref(loose);
    // Destroys the node on the spot, so `loose` must not be used after this call.
    parent.remove_child_later(loose);
    EXPECT_FALSE(loose_ref.alive());
}

TEST(NodeTree, MetadataHoldsDictValues) {
    Node n;
    EXPECT_FALSE(n.has_meta("k"));
    // The second argument is the answer for a missing key.
    EXPECT_EQ(n.get_meta("k", 7).as_int64(), 7);
    n.set_meta("a", 1);
    n.set_meta("b", "two");
    n.set_meta("c", 3);
    n.remove_meta("a");
    EXPECT_FALSE(n.has_meta("a"));
    EXPECT_EQ(n.get_meta("b").as_string(), "two");
    // Removal keeps the order of the rest.
    ASSERT_EQ(n.meta().size(), 2u);
    EXPECT_EQ(n.meta().begin()->key(), "b");
}

TEST(NodeTree, GroupQueriesAreInTreeOrderAndTreeWide) {
    Tree tree;
    Node *b = tree.root().make_child<Node>("B");
    Node *a = tree.root().make_child<Node>("A");
    Node *a1 = a->make_child<Node>("A1");
    a1->add_to_group("g");
    b->add_to_group("g");
    a->add_to_group("g");
    // Tree order, not the order of joining, which was A1, B, A.
    EXPECT_EQ(names_of(tree.group("g")), (std::vector<std::string>{"B", "A", "A1"}));
    tree.root().move_child(b, -1);
    EXPECT_EQ(names_of(tree.group("g")), (std::vector<std::string>{"A", "A1", "B"}));
    a1->remove_from_group("g");
    EXPECT_EQ(names_of(tree.group("g")), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(tree.group("none").empty());
    // A node outside the tree keeps its groups but is not found.
    auto loose = std::make_unique<Node>("Loose");
    loose->add_to_group("g");
    EXPECT_EQ(tree.group("g").size(), 2u);
    // Members attached or moved later take their new place in the order.
    Node *front = tree.root().insert_child(0, std::move(loose));
    EXPECT_EQ(names_of(tree.group("g")), (std::vector<std::string>{"Loose", "A", "B"}));
    // B now sits below Loose, which puts it ahead of Loose's next sibling A.
    b->reparent(front);
    EXPECT_EQ(names_of(tree.group("g")), (std::vector<std::string>{"Loose", "B", "A"}));
}

TEST(NodeTree, IdsAreNeverReused) {
    uint64_t first = 0;
    {
        // The inner scope destroys this node before the next is made. The new one may well get the
        // same address, so an address could not tell the two apart, but the id must still be
        // larger.
        Node a;
        first = a.id();
    }
    Node b;
    EXPECT_GT(b.id(), first);
}

// Host and Child set no mode at first and resolve to Pausable, so a pause stops Child. Keeps has a
// mode of its own, which shields it from the pause and from Disabled on Host; Child sets none and
// takes Disabled over.
TEST(NodeTree, ProcessModesResolveThroughAncestors) {
    Tree tree;
    Node *host = tree.root().make_child<Node>("Host");
    Node *child = host->make_child<Node>("Child");
    Node *keeps = child->make_child<Node>("Keeps");
    keeps->set_process_mode(ProcessMode::Always);
    EXPECT_EQ(child->effective_process_mode(), ProcessMode::Pausable);
    EXPECT_TRUE(child->can_process());
    tree.set_paused(true);
    EXPECT_FALSE(child->can_process());
    EXPECT_TRUE(keeps->can_process());
    host->set_process_mode(ProcessMode::Disabled);
    tree.set_paused(false);
    EXPECT_FALSE(child->can_process());
    EXPECT_TRUE(keeps->can_process());
    auto loose = std::make_unique<Node>();
    // A node outside any tree never processes, whatever its mode.
    EXPECT_FALSE(loose->can_process());
}

} // namespace

namespace {

TEST(NodeTree, AHandlerMayDropANodeWhileItEnters) {
    Tree tree;
    auto page = std::make_unique<Node>("Page");
    Node *doomed = page->make_child<Node>("Doomed");
    doomed->make_child<Node>("Child");
    NodeRef child(doomed->child(0));
    std::vector<std::string> added;
    tree.node_added.connect([&](Node *n) {
        // The name has to be read first, because the detach below destroys the node `n` points to.
        added.push_back(n->name());
        if (n == doomed)
            doomed->detach(); // dropped at once
    });
    // The tree is still walking the subtree when the handler destroys Doomed, so it has to notice
    // the loss and not go on to Child. That is why Child is missing from `added`, and why only the
    // root and Page are counted.
    tree.root().add_child(std::move(page));
    EXPECT_FALSE(child.alive());
    EXPECT_EQ(tree.root().get_node("Page/Doomed"), nullptr);
    EXPECT_EQ(added, (std::vector<std::string>{"Page", "Doomed"}));
    EXPECT_EQ(tree.node_count(), 2);
}

} // namespace
