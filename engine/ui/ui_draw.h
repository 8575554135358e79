#pragma once
// Draws a screen (a tree of widgets, engine/ui/widgets.h) for this frame and
// feeds the user's clicks, drags and typing back into the widgets. Call
// between UiContext::BeginFrame and EndFrame.

namespace engine::ui {

class Panel;

// `screen` covers the whole window; `time` drives the spinners.
void DrawScreen(Panel& screen, double time);

}  // namespace engine::ui
