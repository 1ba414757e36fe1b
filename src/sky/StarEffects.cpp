/*
 * Registers four components under their template names, three of them with a function that copies
 * JSON values into the new component. It must run before a template that uses these names is
 * loaded.
 */
#include "sky/StarEffects.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "sky/ParticleSizeController.h"
#include "sky/StarBloom.h"
#include "sky/StarSizeController.h"
#include "sky/UGUIBillboard.h"

void RegisterStarEffects() {
    using engine::ComponentRegistry;
    using engine::TemplateContext;
    using nlohmann::json;
    ComponentRegistry::Register<StarBloom>("StarBloom", [](StarBloom& b, const json& j, TemplateContext&) {
        // Without a shader name in the template the field is left alone, and StarBloom::OnEnable
        // looks up its default.
        if (auto it = j.find("bloomShader"); it != j.end() && it->is_string())
            b.bloomShader = engine::Shader::Find(it->get<std::string>());
        // The present value is the fallback, so a key left out of the template keeps the
        // component's own default.
        b.threshold = j.value("threshold", b.threshold);
        b.intensity = j.value("intensity", b.intensity);
        b.iterations = j.value("iterations", b.iterations);
    });
    ComponentRegistry::Register<ParticleSizeController>(
        "ParticleSizeController", [](ParticleSizeController& c, const json& j, TemplateContext&) {
            c.baseStarSize = j.value("baseStarSize", c.baseStarSize);
        });
    ComponentRegistry::Register<StarSizeController>(
        "StarSizeController", [](StarSizeController& c, const json& j, TemplateContext&) {
            c.baseStarSize = j.value("baseStarSize", c.baseStarSize);
        });
    ComponentRegistry::Register<UGUIBillboard>("UGUIBillboard");
}
