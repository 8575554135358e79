#pragma once
// The settings overlay of the first scene: a volume slider and a language
// drop-down over plain values. The settings rules plug in through the two
// callbacks and push stored values back with Show (which never notifies).

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/widgets.h"

namespace frontend {

struct SettingsValues {
    float Volume = 1.0f;  // 0..1
    int Language = 0;     // index into Languages
    std::vector<std::string> Languages{"English", "Español", "Tagalog"};
};

class SettingsOverlay {
public:
    // Builds its panels under `screen` (the whole window); hidden at first.
    explicit SettingsOverlay(engine::ui::Panel& screen);

    std::function<void(float)> OnVolumeChanged;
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
    engine::ui::Dropdown& Language() { return *_language; }
    engine::ui::Label& VolumeLabel() { return *_volumeLabel; }
    engine::ui::Label& LanguageLabel() { return *_languageLabel; }

private:
    engine::ui::Panel* _panel = nullptr;
    engine::ui::Label* _hint = nullptr;
    engine::ui::Slider* _volume = nullptr;
    engine::ui::Dropdown* _language = nullptr;
    engine::ui::Label* _volumeLabel = nullptr;
    engine::ui::Label* _languageLabel = nullptr;
};

}  // namespace frontend
