#pragma once
// The settings overlay: two volume sliders and log-out. A view draws it from the state below and
// calls the methods when the player acts.

#include "engine/scene/component.h"

namespace frontend {

class SettingsMenu : public engine::Component {
public:
    static constexpr const char* kMainMenuScene = "MainMenu";

    struct Slider {
        float Value = 1.f;
        float MinValue = 0.f;
        float MaxValue = 1.f;
    };
    // How the overlay shows: its opacity, whether it takes input, whether it blocks the screen
    // behind it.
    struct Overlay {
        float Alpha = 0.f;
        bool Interactable = false;
        bool BlocksRaycasts = false;
    };

    Slider VolumeSfxSlider;
    Slider VolumeSoundSlider;
    Overlay CanvasGroup;

    void ActivateCanvasGroup(bool show);
    // Apply their slider to the mixer and store it (the sliders' change handlers).
    void SetVolumeSfx();
    void SetVolumeSound();
    void LogOut();

    // The sliders show the stored volumes, which reach the mixers through them.
    void Start() override;
};

}  // namespace frontend
