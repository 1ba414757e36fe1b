// Star field formulas that need no scene.
#include <algorithm>
#include <cmath>

#include "sky/StarManager.h"

// The clamp bounds the result: magnitude -5 gives 1.0, and 9 or fainter gives about 0.47.
float StarManager::ScaleByMagnitude(float magnitude) {
    const float m = std::clamp(magnitude, -5.0f, 9.0f);
    return 1.0f + (m + 5.0f) * (0.06f - 1.0f) / 25.0f;
}

// Rounded to a whole size: magnitude -5 gives 80, and 9 gives 57.6, so 58.
float StarManager::FontSizeByMagnitude(float magnitude) {
    const float m = std::clamp(magnitude, -5.0f, 9.0f);
    return std::nearbyint(80.0f - 40.0f * std::min((m + 5.0f) / 25.0f, 1.0f));
}

// The stronger of two fades wins: sunDot 0.05 alone gives 0.5, but a 4-degree view gives 1 even in
// daylight.
float StarManager::StarAlpha(float sunDot, float viewDeg, bool milkyWay) {
    if (milkyWay) return 1.0f;
    float a;
    if (sunDot <= 0)
        a = 1;
    else if (sunDot <= 0.1f)
        a = 1 - sunDot / 0.1f;
    else
        a = 0;
    const float h = viewDeg * 0.5f;
    float b;
    if (h <= 2)
        b = 1;
    else if (h <= 5)
        b = 1 - (h - 2) / 3;
    else
        b = 0;
    return std::max(a, b);
}
