#pragma once

// Names the star drawing effects for templates, so a scene can attach them by hand:
// "StarBloom" (bloomShader: shader name, threshold, intensity, iterations),
// "ParticleSizeController" (baseStarSize), "StarSizeController" (baseStarSize),
// "UGUIBillboard". The app never attaches them itself.
void RegisterStarEffects();
