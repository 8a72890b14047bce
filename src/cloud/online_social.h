#pragma once
// The online social node: the one way the online clients (profile and names, mail, chat, invites,
// the guild) reach the transport, the account and the server's time. The cloud sync node makes it and
// hands it its files. For now it only keeps where its files lie and tells its changes.

#include "base/signal.h"

#include <string>

class OnlineSocial {
public:
    static constexpr const char *META_FILE = "social_meta.json";
    static constexpr const char *PREFS_FILE = "chat_prefs.json";

    void setup(std::string meta_path = META_FILE, std::string prefs_path = PREFS_FILE) {
        meta_path_ = std::move(meta_path);
        prefs_path_ = std::move(prefs_path);
    }
    const std::string &meta_path() const { return meta_path_; }
    const std::string &prefs_path() const { return prefs_path_; }

    Signal<> changed;

private:
    std::string meta_path_ = META_FILE;
    std::string prefs_path_ = PREFS_FILE;
};
