#pragma once
#include <nlohmann/json_fwd.hpp>

namespace engine {

class Material;
class TemplateContext;

// Registers the render side with the rest of the engine; the player calls it once at start
// (calling it again is harmless):
//  - Resources loaders: Texture2D from ".png", ".jpg", ".jpeg" (with mipmaps, trilinear); Shader from
//  ".glsl";
//    ComputeShader from ".comp"; Material from ".mat" (JSON, see MaterialFromJson);
//  - Shader::Find and ComputeShader::Find read their texts through Resources;
//  - template components "Camera", "MeshFilter", "MeshRenderer", "LineRenderer".
//
// Template fields (all optional):
//   Camera        fieldOfView, nearClipPlane, farClipPlane, depth, orthographic, orthographicSize,
//                 clearFlags ("SolidColor"|"Depth"|"Nothing"|"Skybox"), backgroundColor [r,g,b,a],
//                 cullingMask (int)
//   MeshFilter    mesh: "Quad" | "Sphere" (built-in) or a resource path of a ".mesh" JSON
//                 {"vertices": [[x,y,z]...], "uv": [[u,v]...], "colors": [[r,g,b,a]...],
//                  "normals": [...], "triangles": [...] | "points": [...] | "lines": [...]}
//   MeshRenderer  material: a ".mat" resource path or an inline material object; or materials: [...]
//                 sortingOrder
//   LineRenderer  the same material fields, positions [[x,y,z]...], startWidth, endWidth,
//                 widthMultiplier, startColor, endColor, useWorldSpace, loop
void RegisterRenderTypes();

// A new material from JSON:
//   {"shader": "engine/Unlit", "queue": 3000 | "Transparent+1" (a name of RenderQueue.h),
//    "blend": "alpha" | ["SrcAlpha", "One"], "zwrite": false, "ztest": "always", "cull": "off",
//    "properties": {"_Alpha": 1, "_Color": [1,1,1,1], "_Mode": {"int": 2},
//                   "_RotationMatrix": [16 numbers, column-major], "_MainTex": "Textures/moon"}}
// Numbers are floats, arrays of 2-4 numbers vectors, of 16 a matrix, texts texture paths.
// A missing shader gives a material without shader (drawn by nothing) and a log line.
Material* MaterialFromJson(const nlohmann::json& j, const char* where);

}  // namespace engine
