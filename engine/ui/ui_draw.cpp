/*
 * Walks the widget tree once a frame, submitting library controls and painting the rest straight
 * into draw lists. DrawScreen opens a library window for each shown top element, and DrawElement
 * then recurses through panels and list rows, handing down the parent's pixel rectangle. Input
 * comes back in the same pass: a control edits a local copy of the widget's value, and a reported
 * change goes through the widget's setter. Widget callbacks therefore run in the middle of
 * drawing.
 */
#include "engine/ui/ui_draw.h"

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace engine::ui {

namespace {

ImVec2 Im(const glm::vec2& v) { return {v.x, v.y}; }
// Draw-list calls ignore the library's style alpha, so the element's opacity has to be multiplied
// into the colour here.
ImU32 Colour(const glm::vec4& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

struct Frame {
    float Scale;
    double Time;
};

// Text exactly as given: drawn through the draw list, so "##", "%" and
// similar have no meaning in it.
void PlainText(ImDrawList* draw, const std::string& text, const PixelRect& rect, ImU32 colour, float fontScale,
               bool centered) {
    ImFont* font = ImGui::GetFont();
    const float size = ImGui::GetFontSize() * fontScale;
    const char* begin = text.c_str();
    const char* end = begin + text.size();
    // Text wraps at the rectangle's width, and the wrapped block is centred vertically: text 22
    // high in a rectangle 40 high starts 9 below the top. A taller block gets a negative offset
    // and is cut at both ends by the clip rectangle.
    ImVec2 extent = font->CalcTextSizeA(size, rect.Size.x, rect.Size.x, begin, end);
    ImVec2 at(rect.Min.x, rect.Min.y + (rect.Size.y - extent.y) * 0.5f);
    // Moves the block as a whole; wrapped lines stay left-aligned with each other.
    if (centered) at.x += (rect.Size.x - extent.x) * 0.5f;
    ImVec4 clip(rect.Min.x, rect.Min.y, rect.Min.x + rect.Size.x, rect.Min.y + rect.Size.y);
    draw->AddText(font, size, at, colour, begin, end, rect.Size.x, &clip);
}

void DrawElement(Element& element, const PixelRect& parent, const Frame& frame);

// Child order is paint order: later children cover earlier ones.
void DrawChildren(Panel& panel, const PixelRect& rect, const Frame& frame) {
    for (size_t i = 0; i < panel.ChildCount(); ++i) DrawElement(panel.ChildAt(i), rect, frame);
}

void DrawElement(Element& element, const PixelRect& parent, const Frame& frame) {
    if (!element.Shown()) return;
    const PixelRect rect = Place(parent, element.Anchor, element.Offset, element.Size, frame.Scale);
    const float alpha = element.EffectiveAlpha();
    const bool usable = element.Interactable();
    // The element's address makes the id unique, so the fixed labels below ("##button", "##field")
    // can repeat within a window. A rebuilt widget at another address is a new item to the
    // library.
    ImGui::PushID(&element);
    ImGui::SetCursorScreenPos(Im(rect.Min));
    // This replaces the style alpha instead of multiplying it. EffectiveAlpha already holds the
    // product of the panels above, so nested panels do not fade twice.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
    ImGui::BeginDisabled(!usable);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 text = Colour(glm::vec4(1.0f), alpha);
    switch (element.Kind()) {
        case ElementKind::Panel: {
            auto& panel = static_cast<Panel&>(element);
            if (panel.Background)
                draw->AddRectFilled(Im(rect.Min), Im(rect.Min + rect.Size), Colour(panel.BackgroundColor, alpha), 6.0f);
            DrawChildren(panel, rect, frame);
            break;
        }
        case ElementKind::Label: {
            auto& label = static_cast<Label&>(element);
            PlainText(draw, label.Text, rect, Colour(label.Color, alpha), label.FontScale, label.Centered);
            break;
        }
        case ElementKind::Button: {
            auto& button = static_cast<Button&>(element);
            // Click checks Interactable again, so the widget's own rule decides even after the
            // library reports a press.
            if (ImGui::Button("##button", Im(rect.Size))) button.Click();
            PlainText(draw, button.Text, rect, text, 1.0f, true);
            break;
        }
        case ElementKind::Toggle: {
            auto& toggle = static_cast<Toggle&>(element);
            bool on = toggle.IsOn();
            if (ImGui::Checkbox("##toggle", &on) && usable) toggle.SetIsOn(on);
            // The checkbox is a square one frame height wide. With a frame height of 28 and a
            // spacing of 4, the text starts 32 to the right and its rectangle is 32 narrower.
            const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
            PlainText(draw, toggle.Text, {rect.Min + glm::vec2(box, 0.0f), rect.Size - glm::vec2(box, 0.0f)}, text, 1.0f, false);
            break;
        }
        case ElementKind::Slider: {
            auto& slider = static_cast<Slider&>(element);
            float value = slider.Value();
            ImGui::SetNextItemWidth(rect.Size.x);
            // The empty format hides the number on the bar. SetValue may round, and the next frame
            // shows the result: with WholeNumbers, a drag to 3.6 jumps to 4.
            if (ImGui::SliderFloat("##slider", &value, slider.Min, slider.Max, "") && usable) slider.SetValue(value);
            break;
        }
        case ElementKind::Dropdown: {
            auto& dropdown = static_cast<Dropdown&>(element);
            const std::string* selected = dropdown.Selected();
            ImGui::SetNextItemWidth(rect.Size.x);
            // The library would read "##" in a preview or option as an id, so
            // every visible text goes through PlainText.
            const bool open = ImGui::BeginCombo("##dropdown", "");
            const float arrow = ImGui::GetFrameHeight();
            if (selected)
                PlainText(draw, *selected, {rect.Min + glm::vec2(ImGui::GetStyle().FramePadding.x, 0.0f),
                                      {rect.Size.x - arrow, ImGui::GetFrameHeight()}},
                          text, 1.0f, false);
            if (open) {
                for (size_t i = 0; i < dropdown.Options.size(); ++i) {
                    ImGui::PushID(static_cast<int>(i));
                    // Taken before Selectable, which moves the cursor on to the next line. The
                    // open list is a window of its own, so the text below must use that window's
                    // draw list, not `draw`.
                    const ImVec2 at = ImGui::GetCursorScreenPos();
                    if (ImGui::Selectable("##option", static_cast<int>(i) == dropdown.Value(), 0,
                                          ImVec2(rect.Size.x, ImGui::GetTextLineHeight())) && usable)
                        dropdown.SetValue(static_cast<int>(i));
                    PlainText(ImGui::GetWindowDrawList(), dropdown.Options[i], {{at.x, at.y}, {rect.Size.x, ImGui::GetTextLineHeight()}}, text, 1.0f,
                              false);
                    ImGui::PopID();
                }
                ImGui::EndCombo();
            }
            break;
        }
        case ElementKind::TextField: {
            auto& field = static_cast<TextField&>(element);
            std::string buffer = field.Text();
            // One byte more than MaxLength leaves room for the terminator: with 256, the library
            // gets 257 bytes and accepts at most 256 of text. The zero padding is dropped again by
            // c_str() when the text is stored.
            buffer.resize(field.MaxLength + 1, '\0');
            ImGui::SetNextItemWidth(rect.Size.x);
            ImGuiInputTextFlags flags = field.Password ? ImGuiInputTextFlags_Password : 0;
            if (ImGui::InputTextWithHint("##field", field.Placeholder.c_str(), buffer.data(), buffer.size(), flags) && usable)
                field.SetText(buffer.c_str());
            // Asks about the item submitted last, so no other item may come between the input
            // field and this line.
            if (ImGui::IsItemDeactivatedAfterEdit()) field.EndEdit();
            break;
        }
        case ElementKind::ScrollList: {
            auto& list = static_cast<ScrollList&>(element);
            // The inner panel is not a child of the list, so hiding the list would not reach the
            // rows; Shown on a row looks at this copy instead.
            list.Rows().Visible = list.Visible;
            ImGui::BeginChild("##list", Im(rect.Size), false);
            // The cursor already includes the scroll offset, so rows placed from it move as the
            // user scrolls.
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            const float height = list.RowHeight * frame.Scale * static_cast<float>(list.RowCount());
            PixelRect content{{origin.x, origin.y}, {rect.Size.x, height}};
            for (size_t i = 0; i < list.RowCount(); ++i) DrawElement(list.RowAt(i), content, frame);
            ImGui::SetCursorScreenPos(origin);
            // Rows sit at absolute positions, so this item states the content's height and gives
            // the child window its scroll range. Ten rows of 48 units at scale 0.5 make 240
            // pixels.
            ImGui::Dummy(ImVec2(1.0f, height));
            ImGui::EndChild();
            break;
        }
        case ElementKind::Image: {
            auto& image = static_cast<ImageView&>(element);
            if (image.Texture) {
                // Flipping swaps the top and bottom texture coordinates; the rectangle on screen
                // stays the same.
                const ImVec2 uv0(0.0f, image.FlipVertically ? 1.0f : 0.0f), uv1(1.0f, image.FlipVertically ? 0.0f : 1.0f);
                const auto id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(image.Texture->GlId()));
                draw->AddImage(id, Im(rect.Min), Im(rect.Min + rect.Size), uv0, uv1, Colour(image.Tint, alpha));
            }
            break;
        }
        case ElementKind::Spinner: {
            auto& spinner = static_cast<Spinner&>(element);
            const glm::vec2 centre = rect.Min + rect.Size * 0.5f;
            // A dot's outer edge reaches 0.4 * 1.18 = 0.472 of the shorter side from the centre,
            // just inside the rectangle's half.
            const float radius = std::min(rect.Size.x, rect.Size.y) * 0.4f;
            const double turn = frame.Time * spinner.TurnsPerSecond;
            constexpr int dots = 8;
            for (int i = 0; i < dots; ++i) {
                // Screen y grows downwards, so growing angles run clockwise. At a quarter turn,
                // dot 2 has (0.25 + 0.25) of a circle and sits left of the centre. Opacity rises
                // from 1/8 to 1 with the index, so the brightest dot leads the motion when the
                // speed is positive.
                const double a = (static_cast<double>(i) / dots + turn) * 6.283185307179586;
                const float fade = static_cast<float>(i + 1) / dots;
                draw->AddCircleFilled(ImVec2(centre.x + radius * static_cast<float>(std::cos(a)),
                                             centre.y + radius * static_cast<float>(std::sin(a))),
                                      radius * 0.18f, Colour(spinner.Color, alpha * fade));
            }
            break;
        }
    }
    // Undone in reverse order: BeginDisabled saved the style alpha after it was pushed, so
    // EndDisabled has to restore it before the pop.
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace

void DrawScreen(Panel& screen, double time) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Frame frame{LayoutScale({display.x, display.y}), time};
    const PixelRect whole{{0.0f, 0.0f}, {display.x, display.y}};
    // Each top panel is a window of its own, so the library knows which
    // parts of the screen take the pointer; panels that do not block input
    // let it through to the game.
    for (size_t i = 0; i < screen.ChildCount(); ++i) {
        Element& top = screen.ChildAt(i);
        if (!top.Shown()) continue;
        // DrawElement places the same element again from the same inputs, so the window and its
        // contents cover the same rectangle.
        const PixelRect rect = Place(whole, top.Anchor, top.Offset, top.Size, frame.Scale);
        ImGui::SetNextWindowPos(Im(rect.Min));
        ImGui::SetNextWindowSize(Im(rect.Size));
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus;
        // A top element that is not a panel also gets no input, so a control needs a blocking
        // panel around it to be clickable.
        const bool blocks = top.Kind() == ElementKind::Panel && static_cast<Panel&>(top).BlocksInput;
        if (!blocks) flags |= ImGuiWindowFlags_NoInputs;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
        // The index counts hidden elements too, so hiding one panel does not change the window ids
        // of the others.
        const std::string id = "##screen" + std::to_string(i);
        // End must be called even when Begin returns false.
        if (ImGui::Begin(id.c_str(), nullptr, flags)) DrawElement(top, whole, frame);
        ImGui::End();
        ImGui::PopStyleVar();
    }
}

}  // namespace engine::ui
