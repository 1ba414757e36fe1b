// The sky background: daylight from the analytic clear-sky model (coefficients from the
// atmosphere manager, the same formulas as its CPU twin), twilight, the night sky and the
// Milky Way. Drawn first, behind everything, on a dome round the observer. The sky's colour is
// smooth, so it is worked out per vertex of the dense dome; only the Milky Way picture is read per
// pixel, at a texture coordinate also worked out per vertex (the dome's triangles are a few
// degrees wide, so it stays within a fifth of a texel of the exact one; a software rasteriser
// spent a fifth of the frame on the per-pixel arc tangent and arc sine).
#pragma queue Sky
#pragma blend off
#pragma zwrite off
#pragma ztest always
#pragma cull off

#define SKY_MILKY_WAY 1
#include "sun/SkyDome.inc"
