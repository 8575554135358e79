/*
 * Builds the hint strip and the settings panel once, in the constructor, and afterwards only
 * changes their values and visibility. User changes travel from a widget through a lambda to the
 * matching public callback, while Show goes the other way, from plain values to the widgets. The
 * lambdas capture this, so the overlay must stay at one address for as long as its widgets can
 * fire.
 */
#include "frontend/first_scene/settings_overlay.h"

#include <type_traits>

namespace frontend {

using namespace engine::ui;

SettingsOverlay::SettingsOverlay(engine::ui::Panel& screen) {
    auto& strip = screen.Add<engine::ui::Panel>();
    strip.Name = "HintStrip";
    strip.Anchor = Anchor::TopLeft;
    strip.Offset = {16.0f, 16.0f};
    strip.Size = {560.0f, 48.0f};
    _hint = &strip.Add<Label>("W A S D: walk    Esc: settings");
    _hint->Anchor = Anchor::Left;
    _hint->Offset = {16.0f, 0.0f};
    _hint->Size = {400.0f, 40.0f};
    _open = &strip.Add<Button>("Settings");
    _open->Anchor = Anchor::Right;
    _open->Offset = {-8.0f, 0.0f};
    _open->Size = {120.0f, 36.0f};
    _open->OnClick = [this] { ToggleOpen(); };

    _panel = &screen.Add<engine::ui::Panel>();
    _panel->Name = "Settings";
    _panel->Anchor = Anchor::Center;
    _panel->Size = {520.0f, 360.0f};
    _title = &_panel->Add<Label>("Settings");
    _title->Anchor = Anchor::Top;
    _title->Offset = {0.0f, 16.0f};
    _title->Size = {480.0f, 40.0f};
    _title->Centered = true;
    _title->FontScale = 1.3f;

    // One row: its name on the left, its widget on the right.
    auto row = [this](const char* name, float y, Label*& label, auto*& widget) {
        label = &_panel->Add<Label>(name);
        label->Offset = {24.0f, y};
        label->Size = {160.0f, 36.0f};
        // The widget's type comes from the pointer passed in: _volume yields a Slider, _language a
        // Dropdown.
        widget = &_panel->Add<std::remove_reference_t<decltype(*widget)>>();
        widget->Offset = {190.0f, y};
        widget->Size = {300.0f, 36.0f};
    };
    row("Volume", 80.0f, _volumeLabel, _volume);
    // The callback is looked up when the slider moves, not now, so the owner may assign it after
    // construction; an unset one is skipped instead of throwing std::bad_function_call.
    _volume->OnValueChanged = [this](const float& v) {
        if (OnVolumeChanged) OnVolumeChanged(v);
    };
    row("Music", 140.0f, _musicLabel, _music);
    _music->OnValueChanged = [this](const float& v) {
        if (OnMusicVolumeChanged) OnMusicVolumeChanged(v);
    };
    row("Language", 200.0f, _languageLabel, _language);
    _language->OnValueChanged = [this](const int& v) {
        if (OnLanguageChanged) OnLanguageChanged(v);
    };

    _close = &_panel->Add<Button>("Close");
    _close->Anchor = Anchor::Bottom;
    _close->Offset = {0.0f, -20.0f};
    _close->Size = {160.0f, 44.0f};
    _close->OnClick = [this] { SetOpen(false); };

    Show({});
    SetOpen(false);
}

void SettingsOverlay::Show(const SettingsValues& values) {
    _volume->SetValueWithoutNotify(values.Volume);
    _music->SetValueWithoutNotify(values.MusicVolume);
    // Options go in before the index, because the index is a position in the new list.
    _language->SetOptions(values.Languages);
    _language->SetValueWithoutNotify(values.Language);
}

void SettingsOverlay::SetOpen(bool open) { _panel->SetActive(open); }

}  // namespace frontend
