#pragma once
// Program building and uniform reflection shared by draw and compute shaders.
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/ShaderProperties.h"

namespace engine::detail {

struct UniformInfo {
    std::string name;  // without a trailing "[0]"
    int id = -1;       // ShaderProperties::PropertyToID(name)
    GLenum type = 0;
    GLint location = -1;
    GLint arraySize = 1;
    int textureUnit = -1;
    // The value the program was linked with (GLSL initialiser or zero), restored for draws
    // where no sheet holds the property, so one renderer's value never leaks into the next.
    std::optional<ShaderValue> defaultValue;
};

struct StorageBlockInfo {
    std::string name;
    int id = -1;
    GLuint index = 0;
    GLuint binding = 0;
};

struct LinkedProgram {
    GLuint id = 0;
    std::vector<UniformInfo> uniforms;
    std::vector<StorageBlockInfo> blocks;
    const UniformInfo* FindUniform(const std::string& name) const;
};

// Compiles one stage; returns 0 and fills `log` on failure.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& log);
// Links the stages (deleting them), binds the vertex attribute names, reflects uniforms and
// storage blocks and assigns texture units and block bindings. id 0 on failure.
LinkedProgram LinkProgram(const std::vector<GLuint>& stages, std::string& log);
// Sets one uniform from a value, converting between the engine's value kinds.
// Returns false when the value's kind cannot feed the uniform.
bool SetUniform(const UniformInfo& u, const ShaderValue& value);
// Binds a storage buffer value to its block's binding point.
void BindStorageBlock(const StorageBlockInfo& b, const ShaderValue& value);
// 1×1 opaque white texture for samplers that have no texture.
GLuint WhiteTexture();
bool IsSampler(GLenum type);
// Reads a shader text through the provider set with Shader::SetSourceProvider.
std::optional<std::string> ReadShaderSource(const std::string& resourcePath);
// Text with its #version line replaced by `version` and `defines` inserted after it.
std::string WithPreamble(const std::string& body, int version, const std::string& defines);

}  // namespace engine::detail
