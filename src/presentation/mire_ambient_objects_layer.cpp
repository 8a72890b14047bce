#include "presentation/mire_ambient_objects_layer.h"

#include "presentation/atlas_battle_view.h"

MireAmbientObjectsLayer::MireAmbientObjectsLayer() : Control("MireAmbientObjects") {
    set_mouse_filter(MouseFilter::Ignore);
}

void MireAmbientObjectsLayer::bind(AtlasBattleView &view) {
    view_ = NodeRef(&view);
    set_draw_behind_parent(true);
    set_filter(FilterMode::Nearest);
}

void MireAmbientObjectsLayer::advance(double /*delta*/) {}
