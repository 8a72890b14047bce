#pragma once
// The battle view chain's leaf over the atlas fixture pack, as the atlas tests stage theirs, with the
// frames the layers above the atlas view draw when a test asks for them.

#include "atlas_sheets.h"
#include "presentation/reed_archer_battle_view.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace chain_test {

using namespace atlas_sheets;

class LeafView : public view_probe::ProbeOf<ReedArcherBattleView> {
public:
    using AtlasBattleView::_forced_enemy_actions;
    using AtlasBattleView::_gait_native_distance;
    using AtlasBattleView::_hurt_timers;
};

// A view of type V over the atlas fixture pack, as the atlas tests stage theirs.
template <class V> struct ChainStage {
    PackFolder folder;
    std::unique_ptr<Loads> loads;
    FixedPlatform platform;
    Tree tree;
    V *view = nullptr;

    // `more` adds files to the pack before the view is made.
    explicit ChainStage(BattleSnapshot first, bool front_frames = false, bool arc_frames = false,
                        const std::function<void(PackFolder &)> &more = {}) {
        write_pack(folder);
        if (more)
            more(folder);
        if (arc_frames)
            for (int i = 0; i < ArcSkillView::ARC_FRAME_COUNT; ++i)
                folder.put_image(ArcSkillView::arc_frame_path(i), Image(50 + i, 50 + i, WHITE));
        // Each jaw frame a size of its own, so a drawn texture's source tells which one it was.
        if (front_frames)
            for (size_t i = 0; i < FrontMimicView::FRONT_FRAMES.size(); ++i)
                folder.put_image(FrontMimicView::FRONT_FRAMES[i], Image(100 + int(i), 100 + int(i), WHITE));
        loads = std::make_unique<Loads>(folder.pack());
        platform.is_headless = true;
        tree.set_platform(&platform);
        loads->attach(tree);
        view = tree.root().make_child<V>();
        if constexpr (std::is_base_of_v<TwoHandView, V>)
            atlas_test::hand_paperdoll_documents(*view, folder.pack());
        view->set_size({320, 200});
        view->set_snapshot(std::move(first));
    }
    ~ChainStage() { Loads::detach(tree); }
};

} // namespace chain_test
