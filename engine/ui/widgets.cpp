/*
 * Decides what is visible and usable by walking up the parent links, and keeps widget values
 * within their rules before they are stored. The setters of sliders, dropdowns and text fields
 * correct the input first and then call Assign, which compares, stores and notifies. A correction
 * that lands on the current value therefore fires no callback.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

bool Element::Shown() const {
    if (!Visible) return false;
    for (const Panel* p = _parent; p; p = p->Parent())
        if (!p->Visible || p->Alpha <= 0.0f) return false;
    if (_kind == ElementKind::Panel && static_cast<const Panel*>(this)->Alpha <= 0.0f) return false;
    return true;
}

// The walk starts at the element itself, so a panel's own flags count as well as those of the
// panels above it.
bool Element::Interactable() const {
    if (!Shown()) return false;
    for (const Element* e = this; e; e = e->Parent()) {
        if (e->Kind() != ElementKind::Panel) continue;
        const auto* p = static_cast<const Panel*>(e);
        if (!p->IsInteractable || !p->BlocksInput) return false;
    }
    return true;
}

float Element::EffectiveAlpha() const {
    float alpha = _kind == ElementKind::Panel ? static_cast<const Panel*>(this)->Alpha : 1.0f;
    // Two nested panels at 0.5 give 0.25; the clamp applies to the finished product.
    for (const Panel* p = _parent; p; p = p->Parent()) alpha *= p->Alpha;
    return std::clamp(alpha, 0.0f, 1.0f);
}

void Panel::Remove(const Element& element) {
    // Destroys the element, so references to it end here. It matches by address among direct
    // children; deeper elements are not found.
    std::erase_if(_children, [&](const std::unique_ptr<Element>& e) { return e.get() == &element; });
}

Element* Panel::Find(const std::string& name) const {
    for (const auto& child : _children) {
        if (child->Name == name) return child.get();
        // Depth first: a match inside an earlier panel wins over a later sibling. Rows of a
        // ScrollList are not searched.
        if (child->Kind() == ElementKind::Panel)
            if (Element* found = static_cast<const Panel&>(*child).Find(name)) return found;
    }
    return nullptr;
}

bool Button::Click() {
    if (!Interactable()) return false;
    if (OnClick) OnClick();
    return true;
}

void Slider::Set(float v, bool notify) {
    // NaN would pass through the clamp and, being unequal to itself, count as a change on each
    // call.
    if (!std::isfinite(v)) return;
    const float lo = std::min(Min, Max), hi = std::max(Min, Max);
    v = std::clamp(v, lo, hi);
    if (WholeNumbers) v = std::round(v);
    Assign(v, notify);
}

void Dropdown::Set(int index, bool notify) {
    if (Options.empty()) return;
    Assign(std::clamp(index, 0, static_cast<int>(Options.size()) - 1), notify);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
    Options = std::move(options);
    if (Options.empty()) {
        _value = 0;
        return;
    }
    _value = std::clamp(_value, 0, static_cast<int>(Options.size()) - 1);
}

const std::string* Dropdown::Selected() const {
    return Value() >= 0 && Value() < static_cast<int>(Options.size()) ? &Options[Value()] : nullptr;
}

std::string TruncateUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] is the first byte dropped. Cutting "añ" (3 bytes) to 2 lands on the second byte of
    // ñ, steps back to 1 and keeps "a".
    size_t cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

void TextField::Set(const std::string& text, bool notify) { Assign(TruncateUtf8(text, MaxLength), notify); }

Panel& ScrollList::AddRow() {
    // The rows answer to the panels above the list.
    _rows._parent = Parent();
    Panel& row = _rows.Add<Panel>();
    row.Size = {Size.x, RowHeight};
    // The new row is already counted, hence the minus one: with a height of 48, the third row
    // starts at 96.
    row.Offset = {0.0f, RowHeight * static_cast<float>(_rows.ChildCount() - 1)};
    row.Background = false;
    // Runs last, so the template can override the defaults set above.
    if (RowTemplate) RowTemplate(row, _rows.ChildCount() - 1);
    return row;
}

}  // namespace engine::ui
