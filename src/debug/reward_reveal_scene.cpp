/*
 * Presents sample reward sheets over a held game screen. Both scene names create the same
 * RewardScene, told apart by its purchase flag; its process waits for the game screen, presents
 * one or two sheets and then stays idle on later frames. The sheets go to the game's own
 * reward_reveal::present, with rows built here from literals.
 */
#include "debug/reward_reveal_scene.h"

#include "debug/host_scene.h"
#include "engine/tree.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include <string>

namespace reward_reveal_scene {

namespace {

Dict scene_row(std::string type, double amount, std::string rarity = "") {
    Dict row{{"type", std::move(type)}, {"amount", amount}};
    // An empty rarity leaves the key out of the row instead of storing an empty text.
    if (!rarity.empty())
        row["rarity"] = std::move(rarity);
    return row;
}

class RewardScene : public Control {
public:
    RewardScene(Tree &tree, bool purchase) : Control("RewardRevealScene"), purchase_(purchase) {
        host_ = host_scene::hold_game_screen(*this, tree);
        set_process(true);
    }

protected:
    void process(double) override {
        auto *host = dynamic_cast<MainScreen *>(host_.get());
        // The game screen builds on its first frame; the sheets go over what it shows then.
        if (opened_ || !host || ++frames_ < 2)
            return;
        opened_ = true;
        if (purchase_) {
            ResultSheet pack;
            pack.name = "offer_opened";
            pack.rewards =
                List{scene_row("diamond", 300), scene_row("skill_ticket", 10), scene_row("gold", 250000)};
            reward_reveal::present(*host, std::move(pack));
            return;
        }
        ResultSheet few;
        few.outcome = "victory";
        few.name = "boss_win";
        few.badge = "Bell Warden";
        few.rewards =
            List{scene_row("gold", 12500), scene_row("diamond", 40), scene_row("spirit", 1, "Legendary")};
        reward_reveal::present(*host, std::move(few));
        const char *types[] = {"gold",  "xp",   "diamond",     "ash_iron",
                               "cubes", "dice", "wyrm_cinder", "lantern_oil"};
        const char *rarities[] = {"", "Great", "", "Rare", "Epic", "", "Legendary", "Mythic"};
        ResultSheet many;
        many.outcome = "claimed";
        many.name = "mail_claim";
        // Sixteen rows go twice through the eight types and rarities. The amount grows with the
        // square, from 150 at i = 0 to 150 * 16 * 16 = 38400 at i = 15.
        for (int i = 0; i < 16; ++i)
            many.rewards.push_back(scene_row(types[i % 8], 150.0 * (i + 1) * (i + 1), rarities[i % 8]));
        reward_reveal::present(*host, std::move(many));
    }

private:
    NodeRef host_;
    bool purchase_;
    bool opened_ = false;
    int frames_ = 0;
};

} // namespace

void register_scenes(Tree &tree) {
    Tree *t = &tree;
    tree.register_scene(std::string(NAME), [t] { return std::make_unique<RewardScene>(*t, false); });
    tree.register_scene(std::string(PURCHASE), [t] { return std::make_unique<RewardScene>(*t, true); });
}

} // namespace reward_reveal_scene
