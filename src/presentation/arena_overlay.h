#pragma once
// A layer added over the atlas battle view for one of its effect modules (the cindermoth burn, the
// legend skills): clipped to itself, every touch passing through, and drawn by the module while the
// view lives. It starts hidden; the module shows it when it has something to draw.

#include "engine/control.h"

#include <string>
#include <string_view>

class AtlasBattleView;

template <class Module, class View = AtlasBattleView> class ArenaOverlay : public Control {
public:
    ArenaOverlay(std::string_view name, Module &module, View &view)
        : Control(std::string(name)), module_(module), view_(&view) {
        set_mouse_filter(MouseFilter::Ignore);
        set_clip_contents(true);
        set_visible(false);
    }

protected:
    void draw(Canvas &canvas) override {
        if (View *view = view_.template as<View>())
            module_.draw_into(*view, canvas);
    }

private:
    Module &module_;
    NodeRef view_;
};
