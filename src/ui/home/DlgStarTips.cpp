#include "ui/home/DlgStarTips.h"

#include "ui/frame/UIFind.h"

void DlgStarTips::SetStarsRootActive(bool isActive) {
    starsRootActive = isActive;
    if (auto* root = UIFind::Node(*this, "StarsRoot")) root->SetActive(isActive);
}
