#pragma once
// The summon reveal as a developer scene: `--scene summon_reveal:<n>[:low]` opens the game screen
// and deals n placeholder cards over it (the second a Legendary from five cards on), in low-effects
// mode with ":low". The windows that reveal real draws are the summon screens'.

#include <optional>
#include <string>
#include <string_view>

class Tree;

namespace summon_reveal_scene {

inline constexpr std::string_view NAME = "summon_reveal";

struct Choice {
    int cards = 0;
    bool low_fx = false;
};
// "summon_reveal", "summon_reveal:<n>" or "summon_reveal:<n>:low"; nullopt for anything else.
std::optional<Choice> parse(std::string_view scene);
// Registers `scene` when it is one of those forms, so the command line can name it.
void register_scene(Tree &tree, std::string_view scene);

} // namespace summon_reveal_scene
