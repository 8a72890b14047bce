#include "presentation/belfry_ambient_layer.h"

#include "presentation/atlas_battle_view.h"

BelfryAmbientLayer::BelfryAmbientLayer() : Control("BelfryAmbient") {
    set_mouse_filter(MouseFilter::Ignore);
}

void BelfryAmbientLayer::bind(AtlasBattleView &view) {
    view_ = NodeRef(&view);
    set_draw_behind_parent(true);
    set_filter(FilterMode::Nearest);
}

void BelfryAmbientLayer::advance(double /*delta*/) {}
