/*
 * Keeps shader sources together with the uniforms they declare, and holds the values set for those
 * uniforms. Creating a program scans both sources as text and records each name it finds with its
 * type, without asking a graphics driver. A state is then made for the program, and its setters
 * store a value only if that record has the name with the same type. The state retains its
 * program, while the program points back without retaining, so the two do not keep each other
 * alive.
 */
#include "engine/shader.h"

#include <cctype>

#include "engine/log.h"

namespace engine {

namespace {

// Vertices arrive in clip space; the colour and texture coordinate go on to the fragment.
constexpr const char* kPositionTextureColorNoMvpSource = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The source with its comments blanked out, so that a commented-out declaration counts for
// nothing.
std::string withoutComments(const std::string& source) {
    std::string out = source;
    size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            // The search starts after the opening mark, so that its star cannot also serve as the
            // closing one. A comment without an end blanks the rest. Spaces instead of removal
            // keep the words on either side apart.
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] != '\n') out[i] = ' ';
            }
        } else {
            ++i;
        }
    }
    return out;
}

// The cast is needed because isalnum is undefined for negative values, which bytes outside ASCII
// have where char is signed.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The next word (letters, digits, underscores) at or after `at`; empty at the end or before
// any other character.
std::string nextWord(const std::string& text, size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t start = at;
    while (at < text.size() && isWordChar(text[at])) ++at;
    return text.substr(start, at - start);
}

ShaderProgram::UniformType typeOf(const std::string& word) {
    if (word == "float") return ShaderProgram::UniformType::Float;
    if (word == "vec2") return ShaderProgram::UniformType::Vec2;
    if (word == "vec3") return ShaderProgram::UniformType::Vec3;
    if (word == "vec4") return ShaderProgram::UniformType::Vec4;
    // Samplers, matrices and the rest are still recorded, so a setter reports a wrong type for
    // them and not an unknown name.
    return ShaderProgram::UniformType::Other;
}

}  // namespace

const char* builtInVertexShader(const std::string& name) {
    return name == kShaderPositionTextureColorNoMvp ? kPositionTextureColorNoMvpSource : nullptr;
}

// --- ShaderProgram --------------------------------------------------------------------------

ShaderProgram* ShaderProgram::createWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    if (vertexSource.empty() || fragmentSource.empty()) return nullptr;
    auto* program = new ShaderProgram;
    program->vertexSource_ = vertexSource;
    program->fragmentSource_ = fragmentSource;
    program->readUniforms(vertexSource);
    // Both sources fill one map. A uniform declared in both is one entry, with the type the
    // fragment source gives it.
    program->readUniforms(fragmentSource);
    return autoreleased(program);
}

ShaderProgram* ShaderProgram::createWithBuiltInVertex(const std::string& vertexName,
                                                      const std::string& fragmentSource) {
    const char* vertex = builtInVertexShader(vertexName);
    if (!vertex) {
        log("shader: no built-in vertex shader named %s", vertexName.c_str());
        return nullptr;
    }
    ShaderProgram* program = createWithSources(vertex, fragmentSource);
    // The name is set only here, so a program made from two plain sources keeps the default. An
    // empty fragment source gives null.
    if (program) program->vertexName_ = vertexName;
    return program;
}

ShaderProgram::~ShaderProgram() = default;

void ShaderProgram::readUniforms(const std::string& source) {
    const std::string text = withoutComments(source);
    size_t at = 0;
    while ((at = text.find("uniform", at)) != std::string::npos) {
        // Only the whole word counts: "uniforms" and "my_uniform" are passed over, and the search
        // goes on behind them.
        const bool starts = at == 0 || !isWordChar(text[at - 1]);
        at += 7;
        if (!starts || (at < text.size() && isWordChar(text[at]))) continue;
        std::string type = nextWord(text, at);
        // A precision may stand before the type. In "uniform mediump vec2 u_size;" the first word
        // read is mediump, so the next, vec2, becomes the type and u_size the name.
        if (type == "lowp" || type == "mediump" || type == "highp") type = nextWord(text, at);
        const std::string name = nextWord(text, at);
        if (type.empty() || name.empty()) continue;
        uniforms_[name] = typeOf(type);
    }
}

// --- ProgramState ---------------------------------------------------------------------------

ProgramState* ProgramState::getOrCreateWithProgram(ShaderProgram* program) {
    if (!program) return nullptr;
    // A program has at most one state at a time, so everyone who asks for it shares the same
    // uniform values. They last as long as that state does.
    if (program->state_) return program->state_;
    return autoreleased(new ProgramState(program));
}

ProgramState::ProgramState(ShaderProgram* program) : program_(program) {
    program_->retain();
    program_->state_ = this;
}

ProgramState::~ProgramState() {
    // The back pointer is cleared before the release, which may destroy the program. Left set, it
    // would hand out a dead state at the next request.
    program_->state_ = nullptr;
    program_->release();
}

// The one gate for the setters: on false they store nothing, so an earlier value of that uniform
// stays. No conversion is tried between types.
bool ProgramState::accepts(const std::string& name, ShaderProgram::UniformType type) const {
    auto it = program_->uniforms_.find(name);
    if (it == program_->uniforms_.end()) {
        log("shader: the program declares no uniform %s", name.c_str());
        return false;
    }
    if (it->second != type) {
        log("shader: uniform %s is of another type", name.c_str());
        return false;
    }
    return true;
}

bool ProgramState::setUniformFloat(const std::string& name, float value) {
    if (!accepts(name, ShaderProgram::UniformType::Float)) return false;
    floats_[name] = value;
    return true;
}

bool ProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    if (!accepts(name, ShaderProgram::UniformType::Vec2)) return false;
    vec2s_[name] = value;
    return true;
}

bool ProgramState::hasUniformValue(const std::string& name) const {
    return floats_.count(name) != 0 || vec2s_.count(name) != 0;
}

float ProgramState::getUniformFloat(const std::string& name) const {
    auto it = floats_.find(name);
    // An unset uniform reads as zero, the same as one set to zero; hasUniformValue tells the two
    // apart.
    return it == floats_.end() ? 0.0f : it->second;
}

Vec2 ProgramState::getUniformVec2(const std::string& name) const {
    auto it = vec2s_.find(name);
    return it == vec2s_.end() ? Vec2() : it->second;
}

}  // namespace engine
