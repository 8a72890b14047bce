/*
 * Deals placeholder cards over the game screen for a scene name such as "summon_reveal:5:low".
 * register_scene parses the name once and registers a factory that keeps the resulting Choice by
 * value. Each RevealScene from it holds the game screen, waits for it to build and opens the
 * reveal a single time.
 */
#include "debug/summon_reveal_scene.h"

#include "debug/host_scene.h"
#include "engine/tree.h"
#include "shell/main_screen.h"
#include "ui/summon_reveal.h"

#include <charconv>

namespace summon_reveal_scene {

namespace {

// The most cards a deal of the scene shows; more add nothing to look at.
constexpr int MOST_CARDS = 60;

class RevealScene : public Control {
public:
    RevealScene(Tree &tree, Choice choice) : Control("SummonRevealScene"), choice_(choice) {
        host_ = host_scene::hold_game_screen(*this, tree);
        set_process(true);
    }

protected:
    void process(double) override {
        if (opened_)
            return;
        // Frames count only once the host is found, because the test stops at a null host; the
        // reveal opens on the second such frame.
        auto *host = dynamic_cast<MainScreen *>(host_.get());
        // The game screen builds on its first frame; the reveal goes over what it shows then.
        if (!host || ++frames_ < 2)
            return;
        opened_ = true;
        // parse lets no negative count through, so the cast is in range. The second row exists
        // whenever it is touched, as that takes five cards.
        std::vector<summon_reveal::Row> rows(size_t(choice_.cards));
        if (choice_.cards >= 5)
            rows[1].rarity = "Legendary";
        summon_reveal::Options options;
        options.skip = true;
        options.low_fx = choice_.low_fx;
        summon_reveal::open(*host, rows, options);
    }

private:
    NodeRef host_;
    Choice choice_;
    bool opened_ = false;
    int frames_ = 0;
};

} // namespace

std::optional<Choice> parse(std::string_view scene) {
    if (scene.substr(0, NAME.size()) != NAME)
        return std::nullopt;
    std::string_view rest = scene.substr(NAME.size());
    Choice choice;
    if (rest.empty())
        return choice;
    // Turns away longer names that merely begin alike, such as "summon_reveals".
    if (rest.front() != ':')
        return std::nullopt;
    rest.remove_prefix(1);
    const size_t colon = rest.find(':');
    // With no second colon, find gives npos and substr takes all the rest, so "12" and "12:low"
    // both yield "12".
    const std::string_view count = rest.substr(0, colon);
    int n = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), n);
    // The end check refuses trailing text such as "12x", and an empty count already fails in
    // from_chars. Counts of 0 and 60 pass, 61 does not.
    if (error != std::errc() || end != count.data() + count.size() || n < 0 || n > MOST_CARDS)
        return std::nullopt;
    choice.cards = n;
    if (colon != std::string_view::npos) {
        if (rest.substr(colon + 1) != "low")
            return std::nullopt;
        choice.low_fx = true;
    }
    return choice;
}

void register_scene(Tree &tree, std::string_view scene) {
    const std::optional<Choice> choice = parse(scene);
    if (!choice)
        return;
    Tree *t = &tree;
    const Choice chosen = *choice;
    tree.register_scene(std::string(scene),
                        [t, chosen] { return std::make_unique<RevealScene>(*t, chosen); });
}

} // namespace summon_reveal_scene
