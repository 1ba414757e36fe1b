/*
 * Combines a shader with the material's own property values and state overrides, the material's
 * settings taking precedence over the shader's.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(Shader* shader) {
    SetShader(shader);
}

Material::Material(const Material& other)
    : Object(other),
      ShaderPropertySetters<Material>(other),
      renderQueue(other.renderQueue),
      srcBlend(other.srcBlend),
      dstBlend(other.dstBlend),
      zWrite(other.zWrite),
      zTest(other.zTest),
      cull(other.cull),
      shader_(other.shader_),
      properties_(other.properties_) {}

// A null shader leaves the queue as it was.
void Material::SetShader(Shader* shader) {
    shader_ = Ref<Shader>(shader);
    if (shader) renderQueue = shader->renderQueue();
}

RenderState Material::StateOfPass(int index) const {
    RenderState s;
    // Without a shader, or with an index out of range, the default state is the base and the
    // overrides still apply.
    if (Shader* sh = shader_.get(); sh && index >= 0 && index < sh->passCount()) s = sh->pass(index).state;
    if (srcBlend) s.srcBlend = *srcBlend;
    if (dstBlend) s.dstBlend = *dstBlend;
    if (zWrite) s.zWrite = *zWrite;
    if (zTest) s.zTest = *zTest;
    if (cull) s.cull = *cull;
    return s;
}

bool Material::HasProperty(const std::string& name) const {
    if (properties_.Has(name)) return true;
    Shader* sh = shader_.get();
    return sh && sh->HasProperty(name);
}

// The shader and the state overrides stay this material's own.
void Material::CopyPropertiesFrom(const Material& other) {
    properties_ = other.properties_;
    renderQueue = other.renderQueue;
}

}  // namespace engine
