#pragma once
#include <optional>
#include <string_view>

namespace engine {

// Render queue values of the usual engine: opaque geometry first, transparent after,
// overlays last. Anything above kRenderQueueGeometryLast draws back to front.
inline constexpr int kRenderQueueBackground = 1000;
inline constexpr int kRenderQueueGeometry = 2000;
inline constexpr int kRenderQueueAlphaTest = 2450;
inline constexpr int kRenderQueueGeometryLast = 2500;
inline constexpr int kRenderQueueTransparent = 3000;
inline constexpr int kRenderQueueOverlay = 4000;

// Queue names as "#pragma queue" and a material's "queue" write them: "Name", "Name+n", "Name-n"
// or a plain number; names ignore case. The engine knows Background, Geometry, AlphaTest,
// Transparent and Overlay; an app adds the names of its own draw order before it loads the
// shaders and templates that use them. A name keeps its first value: registering it again
// with another value is refused (false, one log line).
bool RegisterRenderQueue(std::string_view name, int value);
std::optional<int> ParseRenderQueue(std::string_view text);

}  // namespace engine
