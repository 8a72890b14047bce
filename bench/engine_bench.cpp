// The node tree and the frame step: a whole frame of a page-sized tree, deferred calls, tweens,
// recursive lookups and frees.
#include "engine/tree.h"
#include "engine/tween.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The override does a single addition, so the measured frame is mostly the tree's own walk and
// dispatch.
class Worker : public Node {
public:
    explicit Worker(std::string name) : Node(std::move(name)) {}
    double acc = 0.0;

protected:
    void process(double dt) override { acc += dt; }
};

// 5,000 nodes: 50 panels of 10 rows of 10 cells; every tenth row processes.
void build_page(Tree &tree) {
    Node *page = tree.root().make_child<Node>("Page");
    for (int p = 0; p < 50; ++p) {
        Node *panel = page->make_child<Node>("Panel");
        for (int r = 0; r < 10; ++r) {
            Node *row = panel->make_child<Worker>("Row");
            // Each panel's ten rows are switched on here: 50 × 10 = 500 processing nodes, the
            // count the frame benchmark reports.
            row->set_process(true);
            for (int c = 0; c < 8; ++c)
                row->make_child<Node>("Cell");
        }
    }
    // Fill up to 5,000 with one wide list, as a long inventory would.
    Node *list = page->make_child<Node>("List");
    // The page, 50 panels, 500 rows and 4,000 cells make 4,551 nodes before the list. The loop
    // tests the tree's own count, so nodes already there are included in the 5,000.
    while (tree.node_count() < 5000)
        list->make_child<Node>("Item");
}

void BM_FrameOf5000Nodes500Processing(benchmark::State &state) {
    Tree tree;
    build_page(tree);
    int processing = 0;
    std::vector<Node *> all = tree.root().find_all("*");
    for (Node *n : all)
        processing += n->is_processing() ? 1 : 0;
    // One step outside the timing, so work done only on the first frame is not measured.
    tree.step(1.0 / 60);
    for (auto _ : state)
        tree.step(1.0 / 60);
    state.counters["nodes"] = double(tree.node_count());
    state.counters["processing"] = processing;
}
BENCHMARK(BM_FrameOf5000Nodes500Processing)->Unit(benchmark::kMicrosecond);

void BM_10000DeferredCallsInAFrame(benchmark::State &state) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    int64_t ran = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            tree.defer(owner, [&ran] { ++ran; });
        // The step drains the 10,000 calls queued in this pass; without it the queue would grow
        // from pass to pass.
        tree.step(1.0 / 60);
    }
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_10000DeferredCallsInAFrame)->Unit(benchmark::kMicrosecond);

void BM_1000LiveTweensStepped(benchmark::State &state) {
    Tree tree;
    // Sized once and never grown, because the tween callbacks keep raw pointers to its elements
    // and a reallocation would leave them dangling.
    std::vector<double> values(1000, 0.0);
    std::vector<Node *> owners;
    for (int i = 0; i < 100; ++i)
        owners.push_back(tree.root().make_child<Node>("Owner"));
    for (int i = 0; i < 1000; ++i) {
        double *v = &values[size_t(i)];
        // The tweens are spread ten to an owner: owner 0 gets tweens 0, 100, 200 and so on up to
        // 900. The last leg brings the value back to 0.0, where it began.
        tree.create_tween(*owners[size_t(i % 100)])
            ->set_loops(0)
            .set_trans(Trans::Sine)
            .property([v] { return *v; }, [v](double x) { *v = x; }, 1.0, 0.5)
            .method([v](double x) { *v = x; }, 1.0, 0.0, 0.5);
    }
    for (auto _ : state)
        tree.step(1.0 / 60);
    // Read after the loop, so it tells how many tweens were still alive at the end of the run.
    state.counters["tweens"] = tree.tween_count();
}
BENCHMARK(BM_1000LiveTweensStepped)->Unit(benchmark::kMicrosecond);

void BM_RecursiveLookupIn5000Nodes(benchmark::State &state) {
    Tree tree;
    build_page(tree);
    // The last node in tree order, so the search walks everything.
    tree.root().get_node("Page/List")->make_child<Node>("GateCard");
    Node *page = tree.root().find_child("Page");
    for (auto _ : state)
        benchmark::DoNotOptimize(page->find("GateCard"));
}
BENCHMARK(BM_RecursiveLookupIn5000Nodes)->Unit(benchmark::kMicrosecond);

// Same tree and same target as the exact-name lookup, so the two times differ by the cost of
// matching a pattern. No other node's name begins with "Gate", so the search cannot stop early.
void BM_RecursivePatternLookupIn5000Nodes(benchmark::State &state) {
    Tree tree;
    build_page(tree);
    tree.root().get_node("Page/List")->make_child<Node>("GateCard");
    Node *page = tree.root().find_child("Page");
    for (auto _ : state)
        benchmark::DoNotOptimize(page->find("Gate*"));
}
BENCHMARK(BM_RecursivePatternLookupIn5000Nodes)->Unit(benchmark::kMicrosecond);

void BM_Freeing1000Nodes(benchmark::State &state) {
    Tree tree;
    for (auto _ : state) {
        state.PauseTiming();
        Node *list = tree.root().make_child<Node>("List");
        for (int i = 0; i < 1000; ++i)
            list->make_child<Node>("Row")->add_to_group("rows");
        // A separate copy of the pointers, so the timed loop does not walk the list's own children
        // while they are being released.
        std::vector<Node *> rows = list->children_copy();
        state.ResumeTiming();
        for (Node *r : rows)
            r->queue_free();
        // `queue_free` only marks a row; the flush does the release, so both belong in the timing.
        tree.flush_frees();
        state.PauseTiming();
        // The emptied list goes too, untimed, so each pass starts from the same tree.
        list->queue_free();
        tree.flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Freeing1000Nodes)->Unit(benchmark::kMicrosecond);

} // namespace
