#include "sky/NebulaManager.h"

#include "sky/SkyMath.h"

float NebulaManager::AlphaByView(float viewDeg) { return skymath::Clamp01((viewDeg - 10.0f) * (1.0f - 0.0f) / (5.0f - 10.0f)); }
