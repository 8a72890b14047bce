/*
 * Keeps the set of paths whose threaded loads were opened here and passes the loading itself to
 * the installed loader. A path joins the set once the loader accepts it and leaves when `take`
 * collects it, so a second request costs nothing and the first taker closes it. Dropping, settling
 * and quitting all go through `take`.
 */
#include "engine/thread_load.h"

#include "engine/node.h"
#include "engine/tree.h"

#include <vector>

namespace thread_load {

Table *of(const Tree *tree) {
    return tree ? tree->service<Table>() : nullptr;
}

Table *of(const Node &near) {
    return of(near.tree());
}

void Table::install(Loader *loader) {
    loader_ = loader;
    // The open paths belonged to the previous loader, so they are forgotten without being
    // collected.
    open_.clear();
}

bool Table::request(std::string_view path) {
    if (path.empty() || !loader_)
        return false;
    if (open_.find(path) != open_.end())
        return true;
    if (!loader_->request(path))
        return false;
    open_.emplace(path);
    return true;
}

bool Table::is_open(std::string_view path) const {
    return open_.find(path) != open_.end();
}

LoadStatus Table::status(std::string_view path, float *progress) const {
    if (!loader_ || !is_open(path))
        return LoadStatus::Invalid;
    float ratio = 0.0f;
    const LoadStatus s = loader_->status(path, &ratio);
    if (s == LoadStatus::InProgress && progress)
        *progress = ratio;
    return s;
}

bool Table::ready(std::string_view path) const {
    // A failed load and a path that was never opened count as ready too.
    return status(path) != LoadStatus::InProgress;
}

Resource Table::take(std::string_view path) {
    if (path.empty() || !loader_)
        return Resource();
    if (auto it = open_.find(path); it != open_.end()) {
        // Closed before the loader is asked, whatever it then returns. `path` must not view the
        // set's own string, which dies here.
        open_.erase(it);
        // The loader waits for a running load and falls back to a blocking one when it failed.
        return loader_->take(path);
    }
    // Not ours to close: another module may still be collecting its own load of the path.
    return loader_->load(path);
}

TextureRef take_texture(Table *table, std::string_view path, ResourceCache *files) {
    if (table && table->installed())
        if (Resource r = table->take(path); r.texture)
            return r.texture;
    if (!files || !files->exists(path))
        return nullptr;
    return files->texture(path);
}

bool Table::drop_if_done(std::string_view path) {
    if (!is_open(path))
        return true;
    if (status(path) == LoadStatus::InProgress)
        return false;
    take(path);
    return true;
}

size_t Table::drop_done_under(std::string_view prefix) {
    if (prefix.empty())
        return 0;
    std::vector<std::string> under;
    // The set is sorted, so matches sit side by side: for "art/" the walk ends at "audio/a".
    for (auto it = open_.lower_bound(prefix);
         it != open_.end() && std::string_view(*it).substr(0, prefix.size()) == prefix; ++it)
        under.push_back(*it);
    size_t kept = 0;
    for (const std::string &path : under)
        kept += drop_if_done(path) ? 0 : 1;
    return kept;
}

void Table::settle_all() {
    // `take` erases from the set, so the loop walks a copy.
    const std::vector<std::string> paths(open_.begin(), open_.end());
    for (const std::string &path : paths)
        take(path);
    open_.clear();
}

void Table::quit(Tree &tree) {
    settle_all();
    tree.quit();
}

void quit(Tree &tree) {
    if (Table *table = of(&tree)) {
        table->quit(tree);
        return;
    }
    tree.quit();
}

} // namespace thread_load
