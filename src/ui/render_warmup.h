#pragma once
// The render warm-up: a short-lived 8 x 8 node under everything else that, for three frames, draws
// tiny copies of the summon reveal's sheets, the skill effect pictures (plain and additive) and a
// particle emitter, so the renderer has uploaded those pictures and used those blend modes before
// their first real use. Then it frees itself. The host adds it at the end of its start-up when the
// app has a display.
//
// The engine draws no shaders, so the shine shaders' copies have no counterpart here.

#include "base/files.h"
#include "engine/control.h"

#include <string>
#include <string_view>
#include <vector>

class RenderWarmup : public Control {
public:
    static constexpr const char *NAME = "RenderWarmup";
    static constexpr int FRAMES = 3;
    static constexpr float SIDE = 8;
    static constexpr std::string_view SKILL_FX = "data/presentation/skill_fx_v1.json";
    static constexpr std::string_view LEGENDARY_SKILLS = "data/presentation/skills_legendary_v1.json";
    static constexpr std::string_view SPARKLE = "assets/presentation/offers/sparkle.png";

    RenderWarmup();

    // The skill effect pictures named by the two content documents, each once in the order first
    // seen, without empty paths and paths that are not packaged.
    static std::vector<std::string> _skill_fx_paths(FileSystem &pack);

    int left() const { return _left; }

protected:
    void notification(Notice notice) override;
    void process(double dt) override;

private:
    void _build();
    void _picture(const TextureRef &texture, bool additive);

    int _left = FRAMES;
    bool _built = false;
};
