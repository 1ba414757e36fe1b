/*
 * Builds GL programs from GLSL text and feeds values to them. Text goes through WithPreamble to
 * CompileStage, and LinkProgram joins the compiled stages into a LinkedProgram that records each
 * uniform's location, type, texture unit and linked value, and each storage block's binding point.
 * SetUniform and BindStorageBlock later work from those records alone, without asking GL for names
 * again. GL calls act on the current context, and SetUniform writes to the program in use, so that
 * program must be bound first.
 */
#include "engine/render/detail/GlProgram.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ComputeShader.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Texture.h"

namespace engine::detail {

// Names are matched without a trailing "[0]". The result points into `uniforms`, so it must not be
// kept once that vector is changed or destroyed.
const UniformInfo* LinkedProgram::FindUniform(const std::string& name) const {
    for (const auto& u : uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

GLuint CompileStage(GLenum stage, const std::string& source, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte is reserved, so the buffer is valid even when the driver reports a log
        // length of 0.
        std::string msg(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, msg.data());
        // Going through c_str() ends the text at the first NUL, leaving out the terminator that GL
        // counts in the length.
        log = msg.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Decides which uniforms LinkProgram gives a texture unit. A type not listed here keeps
// textureUnit -1, and SetUniform then treats it as a plain value.
bool IsSampler(GLenum type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_3D:
        case GL_SAMPLER_2D_ARRAY:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
            return true;
        default:
            return false;
    }
}

// Takes over the stage objects: they are deleted whether or not the link succeeds, so the caller
// must not use them afterwards. `log` is written only on failure.
LinkedProgram LinkProgram(const std::vector<GLuint>& stages, std::string& log) {
    LinkedProgram p;
    GLuint id = glCreateProgram();
    for (GLuint s : stages) glAttachShader(id, s);
    // Attribute locations take effect at the next link, so they have to be bound before
    // glLinkProgram.
    glBindAttribLocation(id, 0, "a_position");
    glBindAttribLocation(id, 1, "a_normal");
    glBindAttribLocation(id, 2, "a_uv");
    glBindAttribLocation(id, 3, "a_color");
    glLinkProgram(id);
    for (GLuint s : stages) {
        glDetachShader(id, s);
        glDeleteShader(s);
    }
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len);
        std::string msg(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(id, len, nullptr, msg.data());
        log = msg.c_str();
        glDeleteProgram(id);
        // Here p.id is still 0 and both lists are empty, which is how the caller sees the failure.
        return p;
    }
    p.id = id;
    GLint count = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    // Units are handed out in the order samplers are met. With uniforms float, sampler, vec4,
    // sampler, the samplers get units 0 and 1 and the others stay at -1.
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(id, static_cast<GLuint>(i), sizeof(name), &len, &size, &type, name);
        GLint location = glGetUniformLocation(id, name);
        if (location < 0) continue;  // member of a uniform block
        UniformInfo u;
        u.name.assign(name, static_cast<size_t>(len));
        // GL reports an array by its first element: "weights[0]" has 10 characters, the last 3
        // match, and "weights" is left to be looked up.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.id = ShaderProperties::PropertyToID(u.name);
        u.type = type;
        u.location = location;
        u.arraySize = size;
        if (IsSampler(type)) {
            u.textureUnit = unit++;
        } else if (size == 1) {
            // Sized for the largest case, a mat4. The zeros also fill the components that a vec2
            // or vec3 query leaves unwritten.
            float f[16] = {};
            GLint iv[4] = {};
            switch (type) {
                case GL_FLOAT:
                    // Nothing has set the uniform since the link, so GL returns its initialiser or
                    // zero.
                    glGetUniformfv(id, location, f);
                    u.defaultValue = f[0];
                    break;
                case GL_FLOAT_VEC2:
                case GL_FLOAT_VEC3:
                case GL_FLOAT_VEC4:
                    glGetUniformfv(id, location, f);
                    u.defaultValue = glm::vec4(f[0], f[1], f[2], f[3]);
                    break;
                case GL_INT:
                case GL_BOOL:
                case GL_UNSIGNED_INT:
                    glGetUniformiv(id, location, iv);
                    u.defaultValue = iv[0];
                    break;
                case GL_FLOAT_MAT4:
                    glGetUniformfv(id, location, f);
                    u.defaultValue = glm::make_mat4(f);
                    break;
                // Other types, such as mat3, get no defaultValue; nor do samplers and arrays of
                // more than one element.
                default:
                    break;
            }
        }
        p.uniforms.push_back(std::move(u));
    }
    // Program interface queries and storage blocks are core from GL 4.3. On lower versions
    // `blocks` stays empty.
    if (epoxy_gl_version() >= 43) {
        GLint blocks = 0;
        glGetProgramInterfaceiv(id, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
        for (GLint i = 0; i < blocks; ++i) {
            char name[256];
            GLsizei len = 0;
            glGetProgramResourceName(id, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), sizeof(name), &len,
                                     name);
            StorageBlockInfo b;
            b.name.assign(name, static_cast<size_t>(len));
            b.id = ShaderProperties::PropertyToID(b.name);
            b.index = static_cast<GLuint>(i);
            // The block's index doubles as its binding point, so no two blocks of a program share
            // one. This replaces a binding given in the shader's layout.
            b.binding = static_cast<GLuint>(i);
            glShaderStorageBlockBinding(id, b.index, b.binding);
            p.blocks.push_back(std::move(b));
        }
    }
    return p;
}

namespace {

// `ok` separates a real zero from a value that has no vec4 form. A float 0.5 becomes (0.5, 0, 0,
// 0).
glm::vec4 AsVec4(const ShaderValue& v, bool& ok) {
    ok = true;
    if (auto x = std::get_if<glm::vec4>(&v)) return *x;
    if (auto f = std::get_if<float>(&v)) return glm::vec4(*f, 0, 0, 0);
    if (auto i = std::get_if<int>(&v)) return glm::vec4(static_cast<float>(*i), 0, 0, 0);
    ok = false;
    return glm::vec4(0.0f);
}

}  // namespace

// Tries samplers first, then arrays, then matrices, and last the scalars and vectors that AsVec4
// can widen. A false return means no uniform was written.
bool SetUniform(const UniformInfo& u, const ShaderValue& value) {
    if (u.textureUnit >= 0) {
        // The unit first: uploading and sampler set-up bind the texture on the active unit.
        glActiveTexture(GL_TEXTURE0 + u.textureUnit);
        GLuint tex = 0;
        if (auto t = std::get_if<Ref<Texture>>(&value); t && *t) tex = t->get()->NativeTexture();
        // A null texture, a value of another kind or a native name of 0 all end in the white
        // texture, so a sampler never keeps what an earlier draw bound to this unit.
        glBindTexture(GL_TEXTURE_2D, tex ? tex : WhiteTexture());
        glUniform1i(u.location, u.textureUnit);
        return true;
    }
    if (auto fa = std::get_if<std::vector<float>>(&value)) {
        if (u.type != GL_FLOAT) return false;
        // Writes no more than both sides hold. For an array of 8, 3 values set elements 0 to 2 and
        // leave the rest as they were, while 20 values set just the first 8.
        glUniform1fv(u.location, std::min<GLint>(u.arraySize, static_cast<GLint>(fa->size())), fa->data());
        return true;
    }
    if (auto va = std::get_if<std::vector<glm::vec4>>(&value)) {
        if (u.type != GL_FLOAT_VEC4) return false;
        glUniform4fv(u.location, std::min<GLint>(u.arraySize, static_cast<GLint>(va->size())),
                     glm::value_ptr((*va)[0]));
        return true;
    }
    if (auto ma = std::get_if<std::vector<glm::mat4>>(&value)) {
        if (u.type != GL_FLOAT_MAT4) return false;
        glUniformMatrix4fv(u.location, std::min<GLint>(u.arraySize, static_cast<GLint>(ma->size())), GL_FALSE,
                           glm::value_ptr((*ma)[0]));
        return true;
    }
    if (auto m = std::get_if<glm::mat4>(&value)) {
        if (u.type == GL_FLOAT_MAT4) {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(*m));
            return true;
        }
        if (u.type == GL_FLOAT_MAT3) {
            // Keeps the upper left 3×3 part, so rotation and scale remain and the translation
            // column is dropped.
            glm::mat3 m3(*m);
            glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(m3));
            return true;
        }
        return false;
    }
    bool ok = false;
    // Components the uniform lacks are dropped: a vec4 sent to a vec2 passes only x and y.
    glm::vec4 v = AsVec4(value, ok);
    if (!ok) return false;
    switch (u.type) {
        case GL_FLOAT:
            glUniform1f(u.location, v.x);
            return true;
        case GL_FLOAT_VEC2:
            glUniform2f(u.location, v.x, v.y);
            return true;
        case GL_FLOAT_VEC3:
            glUniform3f(u.location, v.x, v.y, v.z);
            return true;
        case GL_FLOAT_VEC4:
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
            return true;
        case GL_INT:
        case GL_BOOL: {
            // An int is taken directly, not from the float in `v`, which cannot hold every int:
            // 16777217 would come back as 16777216.
            const int* i = std::get_if<int>(&value);
            glUniform1i(u.location, i ? *i : static_cast<int>(v.x));
            return true;
        }
        case GL_UNSIGNED_INT: {
            const int* i = std::get_if<int>(&value);
            glUniform1ui(u.location, static_cast<GLuint>(i ? *i : static_cast<int>(v.x)));
            return true;
        }
        default:
            return false;
    }
}

// Without a buffer, 0 is bound, which clears the binding point instead of leaving an earlier
// draw's buffer there.
void BindStorageBlock(const StorageBlockInfo& b, const ShaderValue& value) {
    GLuint buffer = 0;
    if (auto p = std::get_if<std::shared_ptr<ComputeBuffer>>(&value); p && *p) buffer = (*p)->NativeBuffer();
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, b.binding, buffer);
}

GLuint WhiteTexture() {
    static GLuint tex = 0;
    static unsigned generation = 0;
    // The cached name is reused only while the device generation is the one it was made under;
    // otherwise a new texture is created.
    if (tex && generation == GraphicsDevice::Generation()) return tex;
    glGenTextures(1, &tex);
    // This changes the binding of the active unit, so SetUniform selects its unit before calling
    // here.
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter needs mipmaps. With level 0 alone the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    generation = GraphicsDevice::Generation();
    return tex;
}

std::string WithPreamble(const std::string& body, int version, const std::string& defines) {
    std::string rest = body;
    // Drop an author's #version line: the engine chooses the version.
    size_t pos = rest.find("#version");
    // Counts only when nothing but whitespace comes before it, so a "#version" found later in the
    // text is left alone.
    if (pos != std::string::npos && rest.find_first_not_of(" \t\r\n") == pos) {
        size_t end = rest.find('\n', pos);
        // The newline stays, so the removed line becomes an empty one and the lines below keep
        // their numbers.
        rest.erase(pos, end == std::string::npos ? std::string::npos : end - pos);
    }
    // `defines` is inserted as it is, so when not empty it must end in a newline for #line to
    // start its own line.
    std::string out = "#version " + std::to_string(version) + " core\n" + defines;
    out += "#line 1\n";
    out += rest;
    return out;
}

}  // namespace engine::detail
