#include "ui/familiar_portrait.h"

#include "engine/tree.h"
#include "presentation/boss_skill_fx.h"
#include "ui/screen_host.h"

#include <memory>

namespace familiar_portrait {

void setup(ScreenHost &main) {
    if (main.find_child("BossSkillFx"))
        return;
    auto node = std::make_unique<BossSkillFx>();
    node->setup(main);
    Tree *tree = main.tree();
    if (!tree) {
        main.add(std::move(node));
        return;
    }
    auto held = std::make_shared<std::unique_ptr<BossSkillFx>>(std::move(node));
    tree->defer(&main, [&main, held] {
        // A second build in the same frame made its own: the first one added stays the only one.
        if (*held && !main.find_child("BossSkillFx"))
            main.add(std::move(*held));
    });
}

} // namespace familiar_portrait
