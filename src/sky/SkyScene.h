#pragma once
// Scene plumbing shared by the sky layers: named objects found or made, templates loaded
// with one log line when missing, and the layout frame of the star sphere.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Transform;
class Material;
}  // namespace engine

namespace skyscene {

// The object at `path` ("Stars/StarsRoot"), found among active and inactive objects; made
// (active, at the origin, under the object of the path's parent) when it does not exist.
engine::GameObject* FindOrCreate(std::string_view path);

// A template ("Models/Star4") or null, logging its path once when missing.
engine::GameObject* LoadTemplate(const std::string& path);

// A shader-backed material for the sky's own draws ("sky/Star"), or null (logged once).
engine::Material* NewMaterial(const std::string& shaderName);

// Position (radius SphereRadius) of a sky point in the star sphere's own frame: where the
// point stands at the observer frame's start time, which the sphere's rotation carries to the
// present. ra hours, dec degrees.
glm::vec3 LayoutPosition(double raHours, double decDeg);

// The same point in the scene now (the sky time of the observer frame).
glm::vec3 ScenePositionNow(double raHours, double decDeg);

}  // namespace skyscene
