#pragma once
// What the game screen is made with: the data folder and the packaged root, the clocks, and once
// the window is open the fonts, text renderer, translations, the interface context and the
// resource cache with its loader. `main` and the tests keep one beside the app (declared after
// it) and register the game scene through it; it frees the game screen before its services go.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/play_review.h"
#include "engine/font.h"
#include "engine/text_draw.h"
#include "engine/thread_load.h"
#include "engine/translation.h"
#include "i18n/i18n.h"
#include "shell/developer_hooks.h"
#include "shell/main_screen.h"
#include "ui/i18n_ui.h"

#include <memory>
#include <string>

class App;
class Loader;
class ResourceCache;
class SdlDevice;
class UiContext;

struct ShellOptions {
    std::string data_dir;
    std::string pack_dir;
    // Replacements for the tests: the data folder's file system and the clock.
    FileSystem *files = nullptr;
    const Clock *clock = nullptr;
    bool development = false;
    // No server: the game's transport answers every online request "unavailable".
    bool offline = false;
    // The emulated server's store file ("": the data folder's).
    std::string server_store;
    // Workers of the resource loader. Below 0: in a window as many as suit the machine; headless
    // none, and every load asked for in a frame is done at its end, so counted runs come out the
    // same each time. 0: none, and a test steps the loads by hand (`Loader::run_queued`).
    int loader_workers = -1;
    // The software renderer counts as a display: a headless run warms up under the boot cover.
    bool software_display = false;
    // A language code for this run over the saved choice, which it leaves alone; "" for none.
    std::string language;
};

class Shell {
public:
    // The name of the game screen's scene, and of the boot scene that loads it and hands over.
    static constexpr const char *SCENE = "game";
    static constexpr const char *BOOT_SCENE = "boot";
    // The self-contained loading screen, for developers.
    static constexpr const char *LOADING_VIEW_SCENE = "loading_view";

    Shell(App &app, ShellOptions options);
    ~Shell();
    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    // Why saves cannot be kept in the data folder ("" when they can): a folder that cannot be made
    // or written. Leaves no file behind.
    std::string check_data_dir();
    // Why the packaged root cannot start the game ("" when it can): it is not a folder, or one of
    // the folders the game reads, or the font every text falls back to, is missing. Reads only.
    std::string check_pack_dir() const;
    // The developer tools the game screen and its scenes carry; set before `register_scene`.
    void set_developer_hooks(DeveloperHooks hooks) { developer_ = std::move(hooks); }
    // Registers the game scene, and the developer scenes over it; the app starts it after it opened
    // the window.
    void register_scene();
    // Registers the boot scene (the game's first) and the loading screens beside it.
    void register_boot_scenes();
    // The interface services, made once (the scene's factory calls it).
    void open_ui();

    MainScreen *screen() const;
    FileSystem &files() { return *files_; }
    FileSystem &pack() { return pack_; }
    UiContext *ui() const { return ui_.get(); }
    // The art cache and its loader, once the interface is open (the cache is also the tree's service).
    ResourceCache *resources() const { return resources_.get(); }
    Loader *loader() const { return loader_.get(); }

private:
    App &app_;
    ShellOptions options_;
    DeveloperHooks developer_;
    std::unique_ptr<RealFileSystem> own_files_;
    FileSystem *files_ = nullptr;
    PackFileSystem pack_;
    SystemClock system_clock_;
    const Clock *clock_ = nullptr;
    std::unique_ptr<ServerClock> server_clock_;
    std::shared_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextRenderer> text_;
    TranslationService translations_;
    // The language: the rules' tables and choice, and their screens side over the service.
    std::unique_ptr<I18n> i18n_;
    std::unique_ptr<I18nUi> i18n_ui_;
    Connection language_link_;
    ScopedConnection load_stepper_;
    std::unique_ptr<UiContext> ui_;
    std::unique_ptr<ResourceCache> resources_;
    std::unique_ptr<Loader> loader_;
    std::unique_ptr<SdlDevice> device_;
    // The app's one review prompt and its table of threaded loads, the tree's services while the
    // interface is open.
    play_review::Prompt review_;
    thread_load::Table loads_;
    NodeRef screen_;
    NodeRef boot_;
};
