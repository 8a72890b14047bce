#include "ui/kit_frames.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "ui/relic_theme.h"

#include <algorithm>

namespace kit_frames {

namespace {

// A painter over no files at all, which falls back to its drawn frames.
struct OwnFrames {
    EmptyFileSystem files{"The kit frames read no files."};
    ManualClock clock;
    ResourceCache cache{files, clock, 0};
    RelicTheme painter{cache};
};

} // namespace

RelicTheme *theme(const Node *near) {
    Tree *tree = near ? near->tree() : nullptr;
    if (!tree)
        return nullptr;
    if (RelicTheme *t = tree->service<RelicTheme>())
        return t;
    return &tree->shared<OwnFrames>().painter;
}

StyleBoxRef frame(Color fill, Color edge, float thickness, const Node *near, float margin) {
    StyleBoxRef style;
    if (RelicTheme *painter = theme(near)) {
        style = painter->frame(fill, edge, thickness);
    } else {
        // Away from any tree the frame is drawn by a painter of its own, kept by nobody.
        OwnFrames own;
        style = own.painter.frame(fill, edge, thickness);
    }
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
