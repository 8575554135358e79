/*
 * Connects player input and the settings overlay to the components living in the world. Start must
 * run first: it stores the world and overlay, creates the settings and music objects and hooks up
 * the callbacks. Each frame then goes BeginFrame, HandleEvent for the events, the world's own
 * frame, AfterWorldFrame, and DrawSticks during the UI pass. Volume changes travel from the
 * overlay through the menu's sliders, while the stored values go the other way once, after the
 * menu has started.
 */
#include "app/client_controls.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/platform/localization_table.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "frontend/first_scene/first_scene.h"
#include "frontend/first_scene/settings_overlay.h"
#include "frontend/internationalization.h"
#include "frontend/music_manager.h"
#include "frontend/settings_menu.h"
#include "frontend/sound_settings.h"
#include "mech/owner_controls.h"
#include "mech/view/aim_marker_view.h"

namespace app {

using frontend::OrvaneTranslations::Internationalization;

// All four names are registered here because BeginFrame uses the result of Find without a null
// check.
ClientControls::ClientControls() {
    // Placed for real in BeginFrame, once the window's size is known.
    for (const char* name : {mech::InputController::kMovementStick, mech::InputController::kShootingStick,
                             mech::InputController::kSkillStick, mech::InputController::kTailStick}) {
        _sticks.Add(name, {0.f, 0.f}, 1.f);
    }
}

ClientControls::~ClientControls() {
    // The callback added in Start captures this, so it has to go before the object does.
    engine::LocalizationTable::Default().LanguageChanged.Remove(_languageChanged);
    // Start published this object as the scene changer; clearing the services leaves no pointer to
    // it behind.
    frontend::SetFrontendServices({});
    if (_audioOpen) {
        engine::AudioDevice::Close();
    }
    // Skipped when the subsystem is not running, for instance because Start was never called.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

void ClientControls::Start(engine::World& world, frontend::SettingsOverlay& overlay) {
    _world = &world;
    _overlay = &overlay;
    // Controllers already plugged in arrive as "added" events once this runs.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // Not fatal: the rest of the setup carries on without controllers.
        engine::Log::Warning(std::string("Game controllers unavailable: ") + SDL_GetError());
    }
    _audioOpen = engine::AudioDevice::Open();

    frontend::FrontendServices services;
    services.Scenes = this;
    frontend::SetFrontendServices(std::move(services));

    // One object for the settings, sound and language rules; it outlives every scene.
    engine::GameObject& settings = world.CreateGameObject("Settings");
    settings.AddComponent<Internationalization>();
    settings.AddComponent<engine::AudioSource>();
    settings.AddComponent<frontend::SoundSettings>();
    // Kept as a Ref, and looked up again at each use, so the overlay callbacks below do nothing
    // once the menu is gone.
    _menu = engine::Ref<frontend::SettingsMenu>(&settings.AddComponent<frontend::SettingsMenu>());

    engine::GameObject& music = world.CreateGameObject("Music");
    music.SetActive(false);  // the clip is in place before it wakes
    music.AddComponent<engine::AudioSource>();
    music.AddComponent<frontend::MusicManager>().Clip = engine::AudioClip::LoadResource("music_arena");
    music.SetActive(true);

    overlay.OnVolumeChanged = [this](float v) {
        if (auto* menu = _menu.Get()) {
            // SetVolumeSfx takes no argument, so the new value is handed over through the slider
            // and must be written first.
            menu->VolumeSfxSlider.Value = v;
            menu->SetVolumeSfx();
        }
    };
    overlay.OnMusicVolumeChanged = [this](float v) {
        if (auto* menu = _menu.Get()) {
            menu->VolumeSoundSlider.Value = v;
            menu->SetVolumeSound();
        }
    };
    overlay.OnLanguageChanged = [](int index) { Internationalization::SetLangIndexAndUpdateScene(index); };
    _languageChanged = engine::LocalizationTable::Default().LanguageChanged.Add([this] { Relocalize(); });
    // The event only reports later changes, so the first texts are filled in by hand. _overlay is
    // already set at this point; otherwise the call would return without doing anything.
    Relocalize();
}

void ClientControls::LoadScene(std::string_view name) {
    if (_world) {
        engine::SceneManager::Of(*_world).LoadScene(std::string(name));
    }
}

void ClientControls::KeepAcrossScenes(engine::GameObject& object) {
    engine::SceneManager::Of(object.World()).DontDestroyOnLoad(object);
}

// Recomputes the stick layout from the window size on every call, so a resize needs no handling of
// its own. Sizes follow the shorter side: at 1280x720, r is 79.2, the movement stick sits at about
// (154, 593) and the shooting stick at about (1153, 593). The skill stick is above the latter at y
// 403 and the tail stick to its left at x 963, both with radius 63.4.
void ClientControls::BeginFrame(int width, int height) {
    _input.BeginFrame();
    // A zero-sized window counts as one pixel, which keeps the viewport and the radii above zero.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    _input.SetViewportSize({w, h});
    // Movement bottom left; the right arm bottom right with the skill above and the tail beside it.
    const float r = 0.11f * std::min(w, h);
    _sticks.Find(mech::InputController::kMovementStick)->Place({0.12f * w, h - 1.6f * r}, r);
    _sticks.Find(mech::InputController::kShootingStick)->Place({w - 1.6f * r, h - 1.6f * r}, r);
    _sticks.Find(mech::InputController::kSkillStick)->Place({w - 1.6f * r, h - 4.0f * r}, 0.8f * r);
    _sticks.Find(mech::InputController::kTailStick)->Place({w - 4.0f * r, h - 1.4f * r}, 0.8f * r);
}

void ClientControls::HandleEvent(const SDL_Event& event) {
    _input.HandleEvent(event);
}

void ClientControls::AfterWorldFrame(engine::World& world) {
    // Tried again each frame until the scene has a mech, and again if the controller reference
    // stops being valid.
    if (!_controller.Valid()) {
        if (engine::GameObject* mech = frontend::FirstScene::Mech(world)) {
            mech::OwnerControls controls = mech::AttachOwnerControls(*mech, &_input, &_sticks, this);
            mech->AddComponent<mech::view::AimMarkerView>();  // finds the marker it draws
            _controller = engine::Ref<mech::InputController>(controls.Input);
        }
    }
    if (!_settingsShown && _menu.Valid()) {
        // The settings menu has read the stored values in its first frame.
        ShowStoredSettings();
    }
    // The overlay decides and the menu follows. A canvas alpha above zero counts as open, and the
    // menu is called only when the two disagree, not every frame.
    if (auto* menu = _menu.Get(); menu && _overlay && _overlay->Open() != (menu->CanvasGroup.Alpha > 0.f)) {
        menu->ActivateCanvasGroup(_overlay->Open());
    }
}

// Copies the menu's values into the overlay. The caller has checked _menu, and _overlay is set
// because Start assigns it before _menu. The flag makes this a one-time step, so later overlay
// changes are not overwritten.
void ClientControls::ShowStoredSettings() {
    frontend::SettingsValues values;
    values.Volume = _menu->VolumeSfxSlider.Value;
    values.MusicVolume = _menu->VolumeSoundSlider.Value;
    values.Language = Internationalization::LANGUAGE_INDEX;
    values.Languages = Internationalization::Languages;
    _overlay->Show(values);
    _settingsShown = true;
}

void ClientControls::Relocalize() {
    if (!_overlay) {
        return;
    }
    const engine::LocalizationTable& t = engine::LocalizationTable::Default();
    _overlay->Hint().Text = t.Localize("HINT_FIRST_SCENE");
    _overlay->Title().Text = t.Localize("SETTINGS_TITLE");
    _overlay->OpenButton().Text = t.Localize("SETTINGS_TITLE");
    _overlay->VolumeLabel().Text = t.Localize("SETTINGS_SFX_VOLUME");
    _overlay->MusicVolumeLabel().Text = t.Localize("SETTINGS_MUSIC_VOLUME");
    _overlay->LanguageLabel().Text = t.Localize("SETTINGS_LANGUAGE");
    _overlay->CloseButton().Text = t.Localize("SETTINGS_CLOSE");
}

// Reads as standing still while there is no controller, so it can be polled before the mech
// exists.
glm::vec2 ClientControls::MoveAxes() const {
    const mech::InputController* c = _controller.Get();
    return c ? glm::vec2{c->GetHorizontalValue(), c->GetVerticalValue()} : glm::vec2{0.f};
}

void ClientControls::ActiveRealJoystick(bool active) {
    // Inverted on purpose: a real joystick in use turns the on-screen sticks off, and DrawSticks
    // then draws nothing.
    _sticks.SetEnabled(!active);
}

void ClientControls::DrawSticks() const {
    if (!_sticks.Enabled()) {
        return;
    }
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    for (const auto& s : _sticks.Joysticks()) {
        const ImVec2 c{s->Center().x, s->Center().y};
        // HandleOffset is relative to the stick's centre, so it is added to get a screen position.
        const ImVec2 handle{c.x + s->HandleOffset().x, c.y + s->HandleOffset().y};
        draw->AddCircleFilled(c, s->Radius(), IM_COL32(20, 24, 32, 90), 40);
        draw->AddCircle(c, s->Radius(), IM_COL32(230, 235, 245, 150), 40, 2.f);
        draw->AddCircleFilled(handle, 0.45f * s->Radius(), s->Held() ? IM_COL32(255, 200, 80, 200)
                                                                     : IM_COL32(230, 235, 245, 140), 32);
    }
}

}  // namespace app
