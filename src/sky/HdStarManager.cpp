#include "sky/HdStarManager.h"

#include <algorithm>

#include "sky/HdStarKernel.h"

float HdStarManager::SizeByMagnitude(float magnitude) {
    if (magnitude < -5.0f) return 1.0f;
    return 1.0f - 0.04f * (std::min(magnitude, 20.0f) + 5.0f);
}

int HdStarManager::GroupCount(int count) { return std::max(1, hdstars::GroupCount(count)); }
