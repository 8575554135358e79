#pragma once
// What the settings, sound and language components reach outside themselves: the screens that
// come later (log-in, loading panels, social-media fan, garage), the scene loader, the stored
// preferences and the device language. Each has a stand-in that does nothing, so these
// components work before their neighbours exist; the client wires the real ones as they land.

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Preferences;
}  // namespace engine

namespace frontend {

class PlayerSession {
public:
    virtual ~PlayerSession() = default;
    // Clears the login token and the stored user name and password.
    virtual void ResetPlayerData() {}
};

class LoadingPanels {
public:
    virtual ~LoadingPanels() = default;
    virtual void ActiveLoadingScene(bool active) { (void)active; }
};

class SocialMediaFan {
public:
    virtual ~SocialMediaFan() = default;
    virtual bool IsOpen() const { return false; }
    virtual void Close() {}
};

class GarageDescription {
public:
    virtual ~GarageDescription() = default;
    // Shows the selected item's description again in the current language.
    virtual void Translate() {}
};

class SceneChanger {
public:
    virtual ~SceneChanger() = default;
    // Loads the named scene in place of every open one.
    virtual void LoadScene(std::string_view name) { (void)name; }
    // Keeps the object alive when other scenes replace its own.
    virtual void KeepAcrossScenes(engine::GameObject& object) { (void)object; }
};

struct FrontendServices {
    PlayerSession* Session = nullptr;
    LoadingPanels* Loading = nullptr;
    SocialMediaFan* SocialMedia = nullptr;
    GarageDescription* Garage = nullptr;
    SceneChanger* Scenes = nullptr;
    // Null: the process's preferences file.
    engine::Preferences* Preferences = nullptr;
    // Empty: the device's own language (engine::DeviceLanguage).
    std::function<std::string()> DeviceLanguage;
};

// The services in use, every missing one replaced by its do-nothing stand-in.
PlayerSession& Session();
LoadingPanels& Loading();
SocialMediaFan& SocialMedia();
GarageDescription& Garage();
SceneChanger& Scenes();
engine::Preferences& Preferences();
std::string DeviceLanguage();

// Replaces every service at once (the client at start, tests in their set-up).
void SetFrontendServices(FrontendServices services);

}  // namespace frontend
