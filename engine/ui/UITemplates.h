#pragma once
// Registers the UI's component types with the template loader (see assets/resources/UI/README.md for the
// JSON). Call once at start-up before the first template is loaded; calling it again does nothing.
namespace engine::ui {
void RegisterUIComponents();
}
