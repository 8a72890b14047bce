#include "ui/kit_frames.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "shell/relic_theme.h"

#include <algorithm>

namespace kit_frames {

namespace {

// No files at all: the painter falls back to its drawn frames.
class NoFiles : public FileSystem {
public:
    std::optional<std::string> read_text(std::string_view) override { return std::nullopt; }
    FileResult write_text(std::string_view, std::string_view) override { return refuse(); }
    bool exists(std::string_view) override { return false; }
    FileResult copy(std::string_view, std::string_view) override { return refuse(); }
    FileResult remove(std::string_view) override { return refuse(); }
    FileResult rename(std::string_view, std::string_view) override { return refuse(); }
    FileResult sync_dir(std::string_view) override { return refuse(); }
    std::optional<std::vector<std::string>> list(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> size(std::string_view) override { return std::nullopt; }
    std::optional<int64_t> mtime(std::string_view) override { return std::nullopt; }
    std::string absolute(std::string_view) override { return ""; }
    bool read_only() const override { return true; }

private:
    static FileResult refuse() { return FileResult::fail("The kit frames read no files."); }
};

RelicTheme &own_theme() {
    static NoFiles files;
    static ManualClock clock;
    static ResourceCache cache(files, clock, 0);
    static RelicTheme painter(cache);
    return painter;
}

} // namespace

RelicTheme &theme(const Node *near) {
    if (near && near->tree())
        if (RelicTheme *t = near->tree()->service<RelicTheme>())
            return *t;
    return own_theme();
}

StyleBoxRef frame(Color fill, Color edge, float thickness, const Node *near, float margin) {
    StyleBoxRef style = theme(near).frame(fill, edge, thickness);
    if (!style || margin <= 0)
        return style;
    const Sides m = style->content_margins();
    if (m.left >= margin && m.top >= margin && m.right >= margin && m.bottom >= margin)
        return style;
    std::shared_ptr<StyleBox> copy = style->clone();
    copy->set_content_margins(Sides(std::max(m.left, margin), std::max(m.top, margin),
                                    std::max(m.right, margin), std::max(m.bottom, margin)));
    return copy;
}

} // namespace kit_frames
