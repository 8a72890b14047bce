#pragma once
// The spirit views' tests share this: a created hero on the battle page of the shipped content, past a
// stage, with a collection of spirits put in place by hand and the screen's clock driven by hand.

#include "base/clock.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "spirits/bound_lanterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spirits_fixture {

using namespace game_run;
namespace ui = bound_lanterns_ui;

// The catalogue's first spirits, in roster order.
constexpr const char *MOTH = "spirit_ember_moth";
constexpr const char *WISP = "spirit_frost_wisp";
constexpr const char *KITE = "spirit_storm_kite";
constexpr const char *LAMP = "spirit_venom_lamp";

struct Owned {
    std::string uid;
    std::string id;
    Dict fields{};
};

// A created hero on the battle page, past `stage`.
struct Spirits {
    Scratch data;
    ManualClock clock;
    GameRun run;
    explicit Spirits(int64_t stage = 20) : run(data.str(), DRAVIK_PACK_DIR, nullptr, &clock) {
        create(run);
        run.game().state()["highest_stage"] = stage;
        run.frames(1);
    }
    ScreenHost &host() { return run.screen(); }
    BoundLanterns &lanterns() { return run.game().part<BoundLanterns>(); }
    // The spirits owned: each instance of `have` (its spirit's main Spirit is its first instance), the
    // slots and the spare copies by spirit and grade.
    void own(const std::vector<Owned> &have, List slots = List{"", "", ""}, Dict copies = {},
             List opened = List{false, false, false}) {
        Dict instances;
        List owned;
        for (const Owned &o : have) {
            Dict record = lanterns()._record(o.id);
            for (const auto &f : o.fields)
                record[f.key()] = f.value();
            instances[o.uid] = std::move(record);
            if (std::find(owned.begin(), owned.end(), Value(o.id)) == owned.end())
                owned.emplace_back(o.id);
        }
        Dict raw{{"version", 2},
                 {"revision", 0},
                 {"owned", std::move(owned)},
                 {"instances", instances},
                 {"slots", std::move(slots)},
                 {"cooldowns", Dict{}},
                 {"equipped", ""},
                 {"cooldown_remaining", 0.0}};
        run.game().state()["bound_lanterns"] = raw;
        Dict saved = lanterns()._saved(run.game().state());
        json::rec_mut(saved, "development")["opened_slots"] = std::move(opened);
        if (!copies.empty())
            saved["copies"] = std::move(copies);
        run.game().state()["bound_lanterns"] = std::move(saved);
        ASSERT_TRUE(lanterns().valid(run.game().state()));
    }
    List slots() { return json::list(json::rec(run.game().state(), "bound_lanterns"), "slots"); }
    std::string slot(size_t i) {
        const List s = slots();
        return i < s.size() && s[i].is_string() ? std::string(s[i].get_string()) : "";
    }
    std::string window() {
        VBoxContainer *box = run.screen().modal_box();
        return box ? box->name() : "";
    }
    std::string text(std::string_view name) {
        auto *l = run.find<Label>(name);
        return l ? l->text() : std::string("<none>");
    }
    Control *in(std::string_view parent, std::string_view name) {
        Control *p = run.find(parent);
        return p ? dynamic_cast<Control *>(p->find(name)) : nullptr;
    }
    std::string text_in(std::string_view parent, std::string_view name) {
        auto *l = dynamic_cast<Label *>(in(parent, name));
        return l ? l->text() : std::string("<none>");
    }
    std::string toast() {
        Label *t = run.screen().toast();
        return t && t->is_visible() ? t->text() : std::string();
    }
    // A tap on the named control once the scroll it sits in shows it.
    void press(std::string_view name) {
        Control *c = run.find(name);
        ASSERT_TRUE(c) << name;
        for (Control *up = c->parent_control(); up; up = up->parent_control())
            if (auto *scroll = dynamic_cast<ScrollContainer *>(up)) {
                scroll->ensure_control_visible(c);
                run.frames(2);
                break;
            }
        run.tap(name);
    }
    // One frame `ms` of the hand clock later.
    void later(double ms) {
        clock.advance_ms(ms);
        run.frames(1);
    }
    Dict saved() { return lanterns()._saved(run.game().state()); }
    void open() {
        ui::show(host());
        run.frames(1);
    }
};

} // namespace spirits_fixture
