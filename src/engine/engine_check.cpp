/*
 * Registers a scene that, once ready, sets the platform's clear colour and starts a linear tween
 * that moves it to the end colour.
 */
#include "engine/engine_check.h"

#include "engine/tree.h"
#include "engine/tween.h"

namespace engine_check {
namespace {

class CheckScene : public Node {
public:
    CheckScene() : Node("EngineCheck") {}

protected:
    void notification(Notice notice) override {
        if (notice != Notice::Ready)
            return;
        Tree *t = tree();
        // Set directly so that the start colour does not depend on the tween's first step.
        t->platform().set_clear_color(FROM);
        t->create_tween(*this)
            ->set_trans(Trans::Linear)
            .method([t](Color c) { t->platform().set_clear_color(c); }, FROM, TO, SECONDS);
    }
};

} // namespace

void register_scene(Tree &tree) {
    tree.register_scene(NAME, [] { return std::make_unique<CheckScene>(); });
}

} // namespace engine_check
