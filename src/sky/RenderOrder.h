#pragma once
// The sky's draw order, in one table. Shaders ("#pragma queue Stars") and templates
// ("queue": "Lines") name these queues; the engine draws a camera's queues in ascending order
// (up to 2500 front to back, above that back to front), then its command buffers, then the UI.
//
//   queue          value  what                                   named by
//   -------------  -----  -------------------------------------  -----------------------------------
//   (underlay)            the device camera's picture (AR)       camera canvas, right after the clear
//   Sky             1000  sky dome: daylight, twilight, Milky Way  sun/Sky, sun/SkyPlain
//   Ground          2000  the ground                              sun/Ground
//   Pictures        2970  constellation pictures                  sky/Picture, Models/ConstellationTexture
//   Grids           2980  coordinate grids                        Models/GridLine
//   Lines           2990  constellation lines                     sky/Line, Models/Line
//   Stars           3000  stars, comets                           sky/Star, Models/Star4, Comet
//   Bodies          3001  Sun, Moon and planets                   sun/Body
//   HdStars         3010  catalogue stars (drawn by the command   sky/HdStar, sky/HdStarProcedural
//                         buffer below, not by this queue)
//   NebulaCircles   4964  nebula outlines                         sky/NebulaCircle, Models/NebulaCircle
//   Nebulae         4965  nebula pictures                         Models/Nebula
//   Finder          4970  the eyepiece's finder circle            Models/FinderCircle
//   StarPictures    4972  pictures on black of minor bodies,      Unlit/StarShader5_BlackBG, Satellite,
//                         satellites and special stars            Models/Star5_Pic_BlackBG
//   Marks           4980  the aim marker of a picked HD star      sky/Aim, Models/StarAim
//
//   After every queue, at CameraEvent::AfterForwardAlpha of the main camera, in this order:
//     1. "HdStars": the catalogue stars;
//     2. each body and then the ground once more (C_StarPositionCalculator::AddBodyDraw), so that
//        the Moon and planets cover the stars behind them and the ground those below the horizon.
//   Then, after every camera, the UI as a screen overlay: the one canvas of UIRoot, dialogs in
//   their sibling order; the labels of stars, planets and constellations are the star-tips
//   dialog's texts on it (ui/Default, queue Overlay).

#include "engine/render/RenderQueue.h"

namespace renderorder {

inline constexpr int kSky = engine::kRenderQueueBackground;
inline constexpr int kGround = engine::kRenderQueueGeometry;
inline constexpr int kPictures = 2970;
inline constexpr int kGrids = 2980;
inline constexpr int kLines = 2990;
inline constexpr int kStars = engine::kRenderQueueTransparent;
inline constexpr int kBodies = engine::kRenderQueueTransparent + 1;
inline constexpr int kHdStars = engine::kRenderQueueTransparent + 10;
inline constexpr int kNebulaCircles = 4964;
inline constexpr int kNebulae = 4965;
inline constexpr int kFinder = 4970;
inline constexpr int kStarPictures = 4972;
inline constexpr int kMarks = 4980;

struct NamedQueue {
    const char* name;
    int value;
};
// The table above in drawing order, as shaders and templates name it.
inline constexpr NamedQueue kQueues[] = {
    {"Sky", kSky},         {"Ground", kGround},   {"Pictures", kPictures},
    {"Grids", kGrids},     {"Lines", kLines},     {"Stars", kStars},
    {"Bodies", kBodies},   {"HdStars", kHdStars}, {"NebulaCircles", kNebulaCircles},
    {"Nebulae", kNebulae}, {"Finder", kFinder},   {"StarPictures", kStarPictures},
    {"Marks", kMarks},
};

// Gives the engine the names above; the sky's template and shader loads call it first
// (skyscene::LoadTemplate, skyscene::NewMaterial). Calling it again does nothing.
void Register();

}  // namespace renderorder
