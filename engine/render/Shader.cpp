/*
 * Turns one GLSL text into a drawable shader and binds it for a draw. FromSource splits the text
 * at its directives into passes, each with a render state and a vertex and fragment source;
 * nothing is compiled until Compile, which Bind, HasProperty and SupportsInstancing run on demand.
 * Built programs carry the device generation they were made in, and a new generation makes them be
 * built again. Bind fills the uniforms from property block, material and globals, then applies the
 * fixed-function state. The shader cache, the source provider and the globals are shared by the
 * whole process.
 */
#include "engine/render/Shader.h"

#include "engine/core/Log.h"

#include <cctype>
#include <charconv>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GraphicsDevice.h"
#include "engine/render/detail/GlProgram.h"

namespace engine {

// One linked pass. The program id and the locations mean something only in the device generation
// recorded here, which is why Compile and the destructor compare it first.
struct Shader::Program {
    detail::LinkedProgram linked;
    unsigned generation = 0;
    // Built-in uniform locations (-1 when not declared).
    GLint objectToWorld = -1, worldToObject = -1, view = -1, projection = -1, viewProj = -1, mvp = -1,
          cameraPosition = -1, screenParams = -1, time = -1;
    // These point into linked.uniforms, so that container must not change once they are filled.
    // Programs are held by unique_ptr, which keeps the addresses stable when the vector of
    // programs grows.
    std::vector<const detail::UniformInfo*> userUniforms;
};

namespace {

// Holds a Ref to each shader that Find has loaded, keyed by the name without folder or extension.
// As a function-local static it is built on first use, independent of static initialisation order.
std::unordered_map<std::string, Ref<Shader>>& Cache() {
    static std::unordered_map<std::string, Ref<Shader>> cache;
    return cache;
}
// Names already reported as not found, so that a Find repeated every frame logs once.
std::set<std::string>& Missing() {
    static std::set<std::string> missing;
    return missing;
}
// Empty until SetSourceProvider is called; ReadShaderSource tests for that.
Shader::SourceProvider& Provider() {
    static Shader::SourceProvider provider;
    return provider;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, so a char above 127 must pass
    // through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The table keys are lower case and the word is lowered before the lookup, so "SrcAlpha" and
// "SRCALPHA" both find "srcalpha". A new key must be written in lower case or it can never match.
std::optional<BlendFactor> ParseBlendFactor(const std::string& word) {
    static const std::unordered_map<std::string, BlendFactor> kFactors = {
        {"zero", BlendFactor::Zero},         {"one", BlendFactor::One},
        {"srccolor", BlendFactor::SrcColor}, {"oneminussrccolor", BlendFactor::OneMinusSrcColor},
        {"srcalpha", BlendFactor::SrcAlpha}, {"oneminussrcalpha", BlendFactor::OneMinusSrcAlpha},
        {"dstcolor", BlendFactor::DstColor}, {"oneminusdstcolor", BlendFactor::OneMinusDstColor},
        {"dstalpha", BlendFactor::DstAlpha}, {"oneminusdstalpha", BlendFactor::OneMinusDstAlpha}};
    auto it = kFactors.find(Lower(word));
    if (it == kFactors.end()) return std::nullopt;
    return it->second;
}

// Two functions have two spellings each: "lequal" and "lessequal", "gequal" and "greaterequal".
std::optional<CompareFunction> ParseCompareFunction(const std::string& word) {
    static const std::unordered_map<std::string, CompareFunction> kCompare = {
        {"never", CompareFunction::Never},
        {"less", CompareFunction::Less},
        {"equal", CompareFunction::Equal},
        {"lequal", CompareFunction::LessEqual},
        {"lessequal", CompareFunction::LessEqual},
        {"greater", CompareFunction::Greater},
        {"notequal", CompareFunction::NotEqual},
        {"gequal", CompareFunction::GreaterEqual},
        {"greaterequal", CompareFunction::GreaterEqual},
        {"always", CompareFunction::Always}};
    auto it = kCompare.find(Lower(word));
    if (it == kCompare.end()) return std::nullopt;
    return it->second;
}

std::optional<CullMode> ParseCullMode(const std::string& word) {
    const std::string mode = Lower(word);
    if (mode == "off") return CullMode::Off;
    if (mode == "front") return CullMode::Front;
    if (mode == "back") return CullMode::Back;
    return std::nullopt;
}

// Writes only the two factors, and nothing when the name is unknown. With GL's default add
// equation, additive turns a source of 0.8 at alpha 0.5 over a destination of 0.3 into 0.4 + 0.3 =
// 0.7, while alpha gives 0.4 + 0.15 = 0.55.
bool ApplyBlendName(const std::string& name, RenderState& st) {
    const std::string mode = Lower(name);
    if (mode == "off")
        st.srcBlend = BlendFactor::One, st.dstBlend = BlendFactor::Zero;
    else if (mode == "alpha")
        st.srcBlend = BlendFactor::SrcAlpha, st.dstBlend = BlendFactor::OneMinusSrcAlpha;
    else if (mode == "additive")
        st.srcBlend = BlendFactor::SrcAlpha, st.dstBlend = BlendFactor::One;
    else if (mode == "premultiplied")
        st.srcBlend = BlendFactor::One, st.dstBlend = BlendFactor::OneMinusSrcAlpha;
    else
        return false;
    return true;
}

namespace {

GLenum GlFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enumerators; leaving default out of the switch lets
    // compilers warn when a new factor has no case.
    return GL_ONE;
}

GLenum GlCompare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
            return GL_ALWAYS;
    }
    // Same arrangement as in GlFactor; the fallback equals RenderState's default test.
    return GL_LEQUAL;
}

// Applies one "#pragma" directive to a pass state; false when the words are not understood.
bool ApplyDirective(const std::vector<std::string>& w, RenderState& st) {
    // Needs at least one word; FromSource skips directives that have none.
    const std::string key = Lower(w[0]);
    if (key == "blend" && w.size() == 2) return ApplyBlendName(w[1], st);
    if (key == "blend" && w.size() == 3) {
        // Both factors are parsed before either is stored, so a misspelt second word cannot leave
        // a half-changed blend.
        auto s = ParseBlendFactor(w[1]), d = ParseBlendFactor(w[2]);
        if (!s || !d) return false;
        st.srcBlend = *s;
        st.dstBlend = *d;
        return true;
    }
    if (key == "zwrite" && w.size() == 2) {
        st.zWrite = Lower(w[1]) == "on";
        return Lower(w[1]) == "on" || Lower(w[1]) == "off";
    }
    if (key == "ztest" && w.size() == 2) {
        auto c = ParseCompareFunction(w[1]);
        if (!c) return false;
        st.zTest = *c;
        return true;
    }
    if (key == "cull" && w.size() == 2) {
        auto c = ParseCullMode(w[1]);
        if (!c) return false;
        st.cull = *c;
        return true;
    }
    return false;
}

}  // namespace

// Reads the text line by line. Lines before the first pass directive go to shared, later ones to
// the latest pass; each pass is finally compiled from shared plus its own text. Faulty directives
// and includes are logged and skipped, so a shader is returned even then.
Shader* Shader::FromSource(const std::string& name, const std::string& source) {
    Shader* shader = NewObject<Shader>();
    shader->name_ = name;
    // Shader::name() hides the base class member of the same name, so the base must be named to
    // reach it.
    shader->Object::name = name;
    std::istringstream in(source);
    std::string line;
    std::string shared;
    RenderState sharedState;
    std::vector<std::pair<Pass, std::string>> passes;  // pass and its own text
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "#include") {
            // Shared GLSL: `#include "sky/StarSprite.inc"` names a file under Shaders/.
            std::string path;
            words >> path;
            std::optional<std::string> text;
            // The quotes must enclose at least one character. A path with a blank in it is cut at
            // the blank, loses its closing quote and is reported as not includable.
            if (path.size() > 2 && path.front() == '"' && path.back() == '"')
                text = detail::ReadShaderSource("Shaders/" + path.substr(1, path.size() - 2));
            // An include before the first pass is seen by all passes, a later one only by the pass
            // it stands in.
            std::string& to = passes.empty() ? shared : passes.back().second;
            if (!text) {
                Log::Error("shader {}: line {}: cannot include {}", name, lineNo, path);
                // The blank line stands in for the include, so the lines after it keep their
                // numbers.
                to += "\n";
                continue;
            }
            // Included lines number from 1 in source string 1; the file's own numbering resumes after.
            to += "#line 1 1\n" + *text + (text->empty() || text->back() == '\n' ? "" : "\n") + "#line " +
                  std::to_string(lineNo + 1) + " 0\n";
            continue;
        }
        if (first == "#pragma") {
            std::vector<std::string> w;
            for (std::string x; words >> x;) {
                if (x.rfind("//", 0) == 0) break;
                w.push_back(x);
            }
            if (w.empty()) continue;
            // The pass branch below may reallocate passes and leave this reference dangling, so st
            // must not be used after emplace_back.
            RenderState& st = passes.empty() ? sharedState : passes.back().first.state;
            const std::string key = Lower(w[0]);
            bool ok = true;
            if (key == "pass") {
                Pass p;
                p.name = w.size() > 1 ? w[1] : "";
                // The pass starts from a copy of the state set so far. "cull off" before the first
                // pass therefore holds for all passes, but after a pass directive it changes that
                // pass alone, since sharedState is no longer written.
                p.state = sharedState;
                passes.emplace_back(std::move(p), std::string());
            } else if (key == "queue" && w.size() == 2) {
                // Queue, instanced and version belong to the whole shader, even when they stand
                // inside a pass.
                auto q = ParseRenderQueue(w[1]);
                ok = q.has_value();
                if (q) shader->renderQueue_ = *q;
            } else if (key == "instanced" && w.size() >= 2) {
                // The order of the words is the order of the properties in the per-instance data,
                // and repeated directives append to the list.
                for (size_t i = 1; i < w.size(); ++i)
                    shader->instancedIds_.push_back(ShaderProperties::PropertyToID(w[i]));
            } else if (key == "version" && w.size() == 2) {
                ok = std::from_chars(w[1].data(), w[1].data() + w[1].size(), shader->version_).ec ==
                     std::errc();
            } else {
                ok = ApplyDirective(w, st);
            }
            if (!ok) Log::Warning("shader {}: line {}: directive not understood: {}", name, lineNo, line);
            // Keep line numbers of compiler messages right.
            (passes.empty() ? shared : passes.back().second) += "\n";
            continue;
        }
        (passes.empty() ? shared : passes.back().second) += line + "\n";
    }
    // A text without a pass directive becomes one unnamed pass made of the shared text. So a
    // shader from here has at least one pass, which HasProperty relies on when it reads
    // programs_[0].
    if (passes.empty()) {
        Pass p;
        p.state = sharedState;
        passes.emplace_back(std::move(p), std::string());
    }
    for (auto& [pass, text] : passes) {
        // Both stages get the same body; only the define in the preamble selects the VERTEX or
        // FRAGMENT part.
        const std::string body = shared + text;
        pass.vertexSource = detail::WithPreamble(body, shader->version_, "#define VERTEX 1\n");
        pass.fragmentSource = detail::WithPreamble(body, shader->version_, "#define FRAGMENT 1\n");
        if (!shader->instancedIds_.empty()) {
            // The instanced variant reads a storage buffer, which needs GLSL 430: version 330 is
            // raised to 430, while 450 stays.
            const int v = std::max(shader->version_, 430);
            // One entry per pass in the same order, as SupportsInstancing pairs both lists by
            // index.
            shader->instancedSources_.emplace_back(
                detail::WithPreamble(body, v, "#define VERTEX 1\n#define ENGINE_INSTANCED 1\n"),
                detail::WithPreamble(body, v, "#define FRAGMENT 1\n#define ENGINE_INSTANCED 1\n"));
        }
        shader->passes_.push_back(std::move(pass));
    }
    return shader;
}

namespace detail {
std::optional<std::string> ReadShaderSource(const std::string& resourcePath) {
    if (!Provider()) return std::nullopt;
    return Provider()(resourcePath);
}
}  // namespace detail

// Affects later reads only: shaders already cached keep their text until ClearCache.
void Shader::SetSourceProvider(SourceProvider provider) {
    Provider() = std::move(provider);
}

// Drops the cache's references and forgets the reported names, so a name still missing is logged
// again. The provider stays.
void Shader::ClearCache() {
    Cache().clear();
    Missing().clear();
}

Shader* Shader::Find(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end() && it->second) return it->second.get();
    std::optional<std::string> text = detail::ReadShaderSource("Shaders/" + name + ".glsl");
    if (!text) {
        // Only the message is suppressed on repeats. The failure itself is not cached, so each
        // call asks the provider again and finds a text that has appeared since.
        if (Missing().insert(name).second) Log::Error("Shader not found: Shaders/{}.glsl", name);
        return nullptr;
    }
    Shader* shader = FromSource(name, *text);
    cache[name] = Ref<Shader>(shader);
    return shader;
}

// One set for all shaders. Bind looks values up at each call, so a change shows from the next Bind
// on.
ShaderProperties& Shader::Globals() {
    static ShaderProperties globals;
    return globals;
}

Shader::~Shader() {
    // Deleting needs a live device, and an id from an earlier generation may by now name another
    // program in the current one, so only programs of the present generation are deleted.
    if (!GraphicsDevice::Current()) return;
    for (auto* list : {&programs_, &instancedPrograms_})
        for (auto& p : *list)
            if (p && p->linked.id && p->generation == GraphicsDevice::Generation())
                glDeleteProgram(p->linked.id);
}

bool Shader::Compile() {
    if (!GraphicsDevice::Current()) return false;
    // All passes are built in one run, so the generation of the first speaks for all. The old
    // programs are only dropped here, not deleted through GL, because their ids belong to the
    // former device.
    if (compiled_ && !programs_.empty() && programs_[0] &&
        programs_[0]->generation != GraphicsDevice::Generation()) {
        compiled_ = false;
        failed_ = false;
        programs_.clear();
    }
    // A failure is remembered like a success, so a broken shader is not recompiled and logged on
    // every draw.
    if (compiled_ || failed_) return compiled_;
    for (const Pass& pass : passes_) {
        auto prog = BuildProgram(pass.vertexSource, pass.fragmentSource, pass.name);
        if (!prog) {
            // One bad pass fails the whole shader; no partial list of programs is kept.
            failed_ = true;
            programs_.clear();
            return false;
        }
        programs_.push_back(std::move(prog));
    }
    compiled_ = true;
    return true;
}

std::unique_ptr<Shader::Program> Shader::BuildProgram(const std::string& vertex, const std::string& fragment,
                                                      const std::string& passName) {
    std::string log;
    GLuint vs = detail::CompileStage(GL_VERTEX_SHADER, vertex, log);
    // The fragment stage is not tried after a vertex failure, so the log speaks of the first
    // broken stage.
    GLuint fs = vs ? detail::CompileStage(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        Log::Error("shader {} pass '{}' does not compile:\n{}", name_, passName, log);
        return nullptr;
    }
    auto prog = std::make_unique<Program>();
    prog->linked = detail::LinkProgram({vs, fs}, log);
    if (!prog->linked.id) {
        Log::Error("shader {} pass '{}' does not link:\n{}", name_, passName, log);
        return nullptr;
    }
    prog->generation = GraphicsDevice::Generation();
    // Sorts the active uniforms once, so that Bind compares no names per draw. Engine names give a
    // location; the rest are looked up by id in the property sheets. The loop variable must stay a
    // reference, since its address is stored.
    for (const auto& u : prog->linked.uniforms) {
        if (u.name == "engine_ObjectToWorld")
            prog->objectToWorld = u.location;
        else if (u.name == "engine_WorldToObject")
            prog->worldToObject = u.location;
        else if (u.name == "engine_MatrixV")
            prog->view = u.location;
        else if (u.name == "engine_MatrixP")
            prog->projection = u.location;
        else if (u.name == "engine_MatrixVP")
            prog->viewProj = u.location;
        else if (u.name == "engine_MatrixMVP")
            prog->mvp = u.location;
        else if (u.name == "engine_CameraPosition")
            prog->cameraPosition = u.location;
        else if (u.name == "engine_ScreenParams")
            prog->screenParams = u.location;
        else if (u.name == "engine_Time")
            prog->time = u.location;
        else
            prog->userUniforms.push_back(&u);
    }
    return prog;
}

// Requires the plain variant to compile as well. The instanced programs keep their own generation
// and flags, so a failure here leaves ordinary drawing untouched, and a new device generation
// gives the variant a fresh try.
bool Shader::SupportsInstancing() {
    if (instancedIds_.empty() || !GraphicsDevice::Caps().supportsComputeShaders || !Compile()) return false;
    if (instancedGeneration_ != GraphicsDevice::Generation()) {
        instancedPrograms_.clear();
        instancedCompiled_ = instancedFailed_ = false;
        instancedGeneration_ = GraphicsDevice::Generation();
    }
    if (instancedCompiled_ || instancedFailed_) return instancedCompiled_;
    for (size_t i = 0; i < instancedSources_.size(); ++i) {
        auto prog = BuildProgram(instancedSources_[i].first, instancedSources_[i].second, passes_[i].name);
        if (!prog) {
            instancedFailed_ = true;
            instancedPrograms_.clear();
            return false;
        }
        instancedPrograms_.push_back(std::move(prog));
    }
    instancedCompiled_ = true;
    return true;
}

bool Shader::isSupported() {
    return Compile();
}

// Checks uniforms first, then storage blocks. A shader that cannot compile reports false for every
// name.
bool Shader::HasProperty(const std::string& name) {
    if (!Compile()) return false;
    const auto& linked = programs_[0]->linked;
    if (linked.FindUniform(name)) return true;
    for (const auto& b : linked.blocks)
        if (b.name == name) return true;
    return false;
}

void ApplyRenderState(const RenderState& s) {
    if (s.blending()) {
        glEnable(GL_BLEND);
        glBlendFunc(GlFactor(s.srcBlend), GlFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    // GL writes depth only while the depth test is enabled, so it stays on even for Always; zWrite
    // alone decides about writing.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(s.zTest));
    glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
    }
}

// All checks that can refuse the draw come before glUseProgram, so a false return leaves the bound
// program, uniforms and render state as Compile left them.
bool Shader::Bind(int index, const BuiltIns& b, const ShaderProperties* block,
                  const ShaderProperties* material, const RenderState& state, bool instanced) {
    if (!Compile() || (instanced && !SupportsInstancing())) return false;
    auto& programs = instanced ? instancedPrograms_ : programs_;
    if (index < 0 || index >= static_cast<int>(programs.size())) return false;
    Program& p = *programs[index];
    const ShaderProperties& globals = Globals();
    // The first sheet that holds the id wins: with 0.5 in the block and 1.0 in the material, the
    // shader gets 0.5. Either pointer may be null.
    auto lookup = [&](int id) -> const ShaderValue* {
        const ShaderValue* v = block ? block->Find(id) : nullptr;
        if (!v && material) v = material->Find(id);
        if (!v && !globals.empty()) v = globals.Find(id);
        return v;
    };
    // A picture still loading skips the draw (and is asked for) rather than drawing white.
    for (const detail::UniformInfo* u : p.userUniforms) {
        if (u->textureUnit < 0) continue;
        const ShaderValue* v = lookup(u->id);
        const auto* t = v ? std::get_if<Ref<Texture>>(v) : nullptr;
        if (t && *t && !t->get()->ReadyToDraw()) return false;
    }
    glUseProgram(p.linked.id);
    auto mat = [](GLint loc, const glm::mat4& m) {
        if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
    };
    mat(p.objectToWorld, b.objectToWorld);
    // The inverse and the products below are computed only when the program declares them; mat
    // would skip the upload, but not the cost of its argument.
    if (p.worldToObject >= 0) mat(p.worldToObject, glm::inverse(b.objectToWorld));
    mat(p.view, b.view);
    mat(p.projection, b.projection);
    if (p.viewProj >= 0) mat(p.viewProj, b.projection * b.view);
    // Matrices act on column vectors, so the rightmost applies first: object to world, then view,
    // then projection.
    if (p.mvp >= 0) mat(p.mvp, b.projection * b.view * b.objectToWorld);
    if (p.cameraPosition >= 0) glUniform3fv(p.cameraPosition, 1, glm::value_ptr(b.cameraPosition));
    if (p.screenParams >= 0) glUniform4fv(p.screenParams, 1, glm::value_ptr(b.screenParams));
    if (p.time >= 0) glUniform1f(p.time, b.time);

    for (const detail::UniformInfo* u : p.userUniforms) {
        const ShaderValue* v = lookup(u->id);
        // Uniform values persist in a GL program between draws. A uniform no sheet provides is
        // therefore reset to an empty texture or its default, or it would keep what the previous
        // material set.
        if (v) {
            detail::SetUniform(*u, *v);
        } else if (u->textureUnit >= 0) {
            detail::SetUniform(*u, ShaderValue(Ref<Texture>()));
        } else if (u->defaultValue) {
            detail::SetUniform(*u, *u->defaultValue);
        }
    }
    for (const auto& sb : p.linked.blocks) {
        const ShaderValue* v = lookup(sb.id);
        // An unset block gets a null buffer for the same reason: the binding is renewed on every
        // Bind.
        detail::BindStorageBlock(sb, v ? *v : ShaderValue(std::shared_ptr<ComputeBuffer>()));
    }
    // Uses the caller's state, not the one stored in the pass, so a caller can override the
    // directives.
    ApplyRenderState(state);
    return true;
}

}  // namespace engine
