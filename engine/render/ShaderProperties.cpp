#include "engine/render/ShaderProperties.h"

namespace engine {

float ShaderProperties::GetFloat(const std::string& name, float fallback) const {
  const ShaderValue* v = Find(name);
  if (!v) return fallback;
  if (auto f = std::get_if<float>(v)) return *f;
  if (auto i = std::get_if<int>(v)) return static_cast<float>(*i);
  if (auto vec = std::get_if<glm::vec4>(v)) return vec->x;
  return fallback;
}

int ShaderProperties::GetInt(const std::string& name, int fallback) const {
  const ShaderValue* v = Find(name);
  if (!v) return fallback;
  if (auto i = std::get_if<int>(v)) return *i;
  if (auto f = std::get_if<float>(v)) return static_cast<int>(*f);
  return fallback;
}

glm::vec4 ShaderProperties::GetVector(const std::string& name, glm::vec4 fallback) const {
  const ShaderValue* v = Find(name);
  if (!v) return fallback;
  if (auto vec = std::get_if<glm::vec4>(v)) return *vec;
  if (auto f = std::get_if<float>(v)) return glm::vec4(*f, 0, 0, 0);
  if (auto i = std::get_if<int>(v)) return glm::vec4(static_cast<float>(*i), 0, 0, 0);
  return fallback;
}

glm::mat4 ShaderProperties::GetMatrix(const std::string& name, glm::mat4 fallback) const {
  const ShaderValue* v = Find(name);
  if (!v) return fallback;
  if (auto m = std::get_if<glm::mat4>(v)) return *m;
  return fallback;
}

Texture* ShaderProperties::GetTexture(const std::string& name) const {
  const ShaderValue* v = Find(name);
  if (!v) return nullptr;
  if (auto t = std::get_if<Ref<Texture>>(v)) return t->get();
  return nullptr;
}

std::shared_ptr<ComputeBuffer> ShaderProperties::GetBuffer(const std::string& name) const {
  const ShaderValue* v = Find(name);
  if (!v) return nullptr;
  if (auto b = std::get_if<std::shared_ptr<ComputeBuffer>>(v)) return *b;
  return nullptr;
}

}  // namespace engine
