#pragma once
#include "engine/render/Mesh.h"

namespace engine {

// A UV sphere (radius in world units) with outward normals and texture coordinates: u runs
// once round the equator from +z through +x, v from the south pole (0) to the north pole (1).
Mesh* CreateSphereMesh(float radius = 0.5f, int segments = 48, int rings = 24);
// One quad (1 × 1, facing -z) and one sphere (radius 0.5) shared by the templates; made again
// when destroyed.
Mesh* SharedQuadMesh();
Mesh* SharedSphereMesh();

}  // namespace engine
