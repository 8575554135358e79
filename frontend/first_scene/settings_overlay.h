#pragma once
// The settings overlay of the first scene: the effects and music volume
// sliders and a language drop-down over plain values. The settings rules plug
// in through the callbacks and push stored values back with Show (which never
// notifies).

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"

namespace frontend {

struct SettingsValues {
    float Volume = 1.0f;       // effects, 0..1
    float MusicVolume = 1.0f;  // 0..1
    int Language = 0;          // index into Languages
    std::vector<std::string> Languages{"English", "Español", "Tagalo"};
};

class SettingsOverlay {
public:
    // Builds its panels under `screen` (the whole window); hidden at first.
    explicit SettingsOverlay(engine::ui::Panel& screen);

    std::function<void(float)> OnVolumeChanged;
    std::function<void(float)> OnMusicVolumeChanged;
    std::function<void(int)> OnLanguageChanged;

    // Sets the widgets to these values without calling back.
    void Show(const SettingsValues& values);
    void SetOpen(bool open);
    void ToggleOpen() { SetOpen(!Open()); }
    bool Open() const { return _panel->Alpha > 0.0f; }

    // The always-shown strip with the controls hint and the settings button.
    engine::ui::Label& Hint() { return *_hint; }
    engine::ui::Panel& Panel() { return *_panel; }
    engine::ui::Slider& Volume() { return *_volume; }
    engine::ui::Slider& MusicVolume() { return *_music; }
    engine::ui::Dropdown& Language() { return *_language; }
    engine::ui::Label& Title() { return *_title; }
    engine::ui::Label& VolumeLabel() { return *_volumeLabel; }
    engine::ui::Label& MusicVolumeLabel() { return *_musicLabel; }
    engine::ui::Label& LanguageLabel() { return *_languageLabel; }
    engine::ui::Button& OpenButton() { return *_open; }
    engine::ui::Button& CloseButton() { return *_close; }

private:
    engine::ui::Panel* _panel = nullptr;
    engine::ui::Label* _hint = nullptr;
    engine::ui::Slider* _volume = nullptr;
    engine::ui::Slider* _music = nullptr;
    engine::ui::Dropdown* _language = nullptr;
    engine::ui::Label* _title = nullptr;
    engine::ui::Label* _volumeLabel = nullptr;
    engine::ui::Label* _musicLabel = nullptr;
    engine::ui::Label* _languageLabel = nullptr;
    engine::ui::Button* _open = nullptr;
    engine::ui::Button* _close = nullptr;
};

}  // namespace frontend
