// SDL for the drawing tests: the dummy video driver, so the software renderer runs without a display.
#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class SdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

const auto *const env = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

} // namespace
