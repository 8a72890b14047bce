#include "ui/kit_frames.h"

#include "base/clock.h"
#include "base/files.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "shell/relic_theme.h"

#include <algorithm>

namespace kit_frames {

namespace {

RelicTheme &own_theme() {
    // No files at all: the painter falls back to its drawn frames.
    static EmptyFileSystem files("The kit frames read no files.");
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
