#pragma once
// The retained widgets screens are built from. They hold state and rules
// (values, notifications, what may be clicked) with no drawing library in
// them; engine/ui/ui_draw.h draws a tree of them each frame.
//
// Text that comes from other players (names, chat) is always drawn as it is:
// no markup, no format directives, no hidden parts.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/layout.h"

namespace engine::render {
class Texture;
}

namespace engine::ui {

enum class ElementKind { Panel, Label, Button, Toggle, Slider, Dropdown, TextField, ScrollList, Image, Spinner };

class Panel;

class Element {
public:
    explicit Element(ElementKind kind) : _kind(kind) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ElementKind Kind() const { return _kind; }
    std::string Name;
    engine::ui::Anchor Anchor = Anchor::TopLeft;
    glm::vec2 Offset{0.0f};
    glm::vec2 Size{200.0f, 40.0f};
    bool Visible = true;

    Panel* Parent() const { return _parent; }
    // Visible, with every panel above it visible and not faded out.
    bool Shown() const;
    // Shown, and every panel above it interactable and taking input.
    bool Interactable() const;
    // Product of the panels' opacities above it.
    float EffectiveAlpha() const;

private:
    friend class Panel;
    friend class ScrollList;
    ElementKind _kind;
    Panel* _parent = nullptr;
};

// A group of elements with opacity, interactable and blocks-input. Hidden:
// opacity 0, neither interactable nor blocking (SetActive(false)).
class Panel : public Element {
public:
    Panel() : Element(ElementKind::Panel) {}

    float Alpha = 1.0f;
    bool IsInteractable = true;
    // Takes the pointer where it is: clicks there do not reach the game.
    bool BlocksInput = true;
    // Draws a background.
    bool Background = true;
    glm::vec4 BackgroundColor{0.08f, 0.09f, 0.12f, 0.85f};

    void SetActive(bool active) {
        Alpha = active ? 1.0f : 0.0f;
        IsInteractable = active;
        BlocksInput = active;
    }

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *element;
        ref._parent = this;
        _children.push_back(std::move(element));
        return ref;
    }
    void Remove(const Element& element);
    void Clear() { _children.clear(); }
    size_t ChildCount() const { return _children.size(); }
    Element& ChildAt(size_t index) const { return *_children[index]; }
    // The first element below this one with that name, at any depth.
    Element* Find(const std::string& name) const;

private:
    std::vector<std::unique_ptr<Element>> _children;
};

class Label : public Element {
public:
    Label() : Element(ElementKind::Label) {}
    explicit Label(std::string text) : Element(ElementKind::Label), Text(std::move(text)) {}
    std::string Text;
    glm::vec4 Color{1.0f};
    float FontScale = 1.0f;
    bool Centered = false;
};

class Button : public Element {
public:
    Button() : Element(ElementKind::Button) {}
    explicit Button(std::string text) : Element(ElementKind::Button), Text(std::move(text)) {}
    std::string Text;
    std::function<void()> OnClick;
    // What a press does; nothing when the button cannot be used now.
    bool Click();
};

// A value that notifies on change unless set "without notify" (a screen
// showing a stored value must not act as if the user had changed it).
template <class T>
class Notifying {
public:
    std::function<void(const T&)> OnValueChanged;
    const T& Value() const { return _value; }

protected:
    // True when the value changed.
    bool Assign(const T& value, bool notify) {
        if (value == _value) return false;
        _value = value;
        if (notify && OnValueChanged) OnValueChanged(_value);
        return true;
    }
    T _value{};
};

class Toggle : public Element, public Notifying<bool> {
public:
    Toggle() : Element(ElementKind::Toggle) {}
    std::string Text;
    void SetIsOn(bool on) { Assign(on, true); }
    void SetIsOnWithoutNotify(bool on) { Assign(on, false); }
    bool IsOn() const { return Value(); }
};

class Slider : public Element, public Notifying<float> {
public:
    Slider() : Element(ElementKind::Slider) {}
    float Min = 0.0f;
    float Max = 1.0f;
    bool WholeNumbers = false;
    // Clamped to Min..Max (rounded with WholeNumbers); a value that is not a
    // number is ignored.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0..1 along the bar.
    float Normalized() const { return Max > Min ? (Value() - Min) / (Max - Min) : 0.0f; }

private:
    void Set(float v, bool notify);
};

class Dropdown : public Element, public Notifying<int> {
public:
    Dropdown() : Element(ElementKind::Dropdown) {}
    std::vector<std::string> Options;
    // An index outside the options is clamped into them (nothing happens with no options).
    void SetValue(int index) { Set(index, true); }
    void SetValueWithoutNotify(int index) { Set(index, false); }
    // Replaces the options and keeps the index inside them, without notifying.
    void SetOptions(std::vector<std::string> options);
    const std::string* Selected() const;

private:
    void Set(int index, bool notify);
};

class TextField : public Element, public Notifying<std::string> {
public:
    TextField() : Element(ElementKind::TextField) {}
    std::string Placeholder;
    // Bytes kept; longer text is cut at a character boundary.
    size_t MaxLength = 256;
    bool Password = false;
    std::function<void(const std::string&)> OnEndEdit;
    void SetText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    const std::string& Text() const { return Value(); }
    void EndEdit() {
        if (OnEndEdit) OnEndEdit(Value());
    }

private:
    void Set(const std::string& text, bool notify);
};

// A scrolling column of rows made from one row template.
class ScrollList : public Element {
public:
    ScrollList() : Element(ElementKind::ScrollList) {}
    float RowHeight = 48.0f;
    // Builds one row's panel; set before adding rows.
    std::function<void(Panel& row, size_t index)> RowTemplate;

    Panel& AddRow();
    void ClearRows() { _rows.Clear(); }
    size_t RowCount() const { return _rows.ChildCount(); }
    Panel& RowAt(size_t index) const { return static_cast<Panel&>(_rows.ChildAt(index)); }
    const Panel& Rows() const { return _rows; }
    Panel& Rows() { return _rows; }

private:
    Panel _rows;
};

class ImageView : public Element {
public:
    ImageView() : Element(ElementKind::Image) {}
    std::shared_ptr<engine::render::Texture> Texture;
    glm::vec4 Tint{1.0f};
    // Render targets are stored bottom row first: flip them.
    bool FlipVertically = false;
};

// Turning dots that say "working on it".
class Spinner : public Element {
public:
    Spinner() : Element(ElementKind::Spinner) {}
    float TurnsPerSecond = 1.0f;
    glm::vec4 Color{1.0f};
};

// Cuts UTF-8 text to at most maxBytes without splitting a character.
std::string TruncateUtf8(const std::string& text, size_t maxBytes);

}  // namespace engine::ui
