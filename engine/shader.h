#pragma once

#include <map>
#include <string>

#include "engine/math.h"
#include "engine/ref_counted.h"

namespace engine {

class ProgramState;

// The built-in vertex shader for position, texture coordinate and colour that takes no
// model-view-projection matrix (the vertices come already transformed).
inline constexpr const char* kShaderPositionTextureColorNoMvp = "PositionTextureColor_noMVP";

// The source of a built-in vertex shader by its name; null for a name that is not built in.
const char* builtInVertexShader(const std::string& name);

// A shader program: a vertex and a fragment source. Nothing is compiled here: the program
// keeps its sources and the uniforms they declare ("uniform <type> <name>;"), so that what a
// program state sets can be checked against them.
class ShaderProgram : public RefCounted {
public:
    enum class UniformType { Float, Vec2, Vec3, Vec4, Other };

    // Null when either source is empty.
    static ShaderProgram* createWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    // With a built-in vertex shader; null for an unknown name or an empty fragment source.
    static ShaderProgram* createWithBuiltInVertex(const std::string& vertexName, const std::string& fragmentSource);
    ~ShaderProgram() override;

    // The built-in vertex shader's name; empty for a program made from two sources.
    const std::string& getVertexName() const { return vertexName_; }
    const std::string& getVertexSource() const { return vertexSource_; }
    const std::string& getFragmentSource() const { return fragmentSource_; }
    // The uniforms declared by either source, by name.
    const std::map<std::string, UniformType>& getUniforms() const { return uniforms_; }
    bool declaresUniform(const std::string& name) const { return uniforms_.count(name) != 0; }

private:
    friend class ProgramState;
    ShaderProgram() = default;
    void readUniforms(const std::string& source);

    std::string vertexName_;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::map<std::string, UniformType> uniforms_;
    ProgramState* state_ = nullptr;  // the program's state while one lives; not retained
};

// The uniform values a node draws its program with. Each program has at most one state at a
// time (getOrCreateWithProgram). Setting a uniform the program does not declare, or one of
// another type, is refused and logged, as a real driver would ignore it.
class ProgramState : public RefCounted {
public:
    // The program's state, made (autoreleased) when it has none; null for no program.
    static ProgramState* getOrCreateWithProgram(ShaderProgram* program);
    ~ProgramState() override;

    ShaderProgram* getProgram() const { return program_; }

    bool setUniformFloat(const std::string& name, float value);
    bool setUniformVec2(const std::string& name, const Vec2& value);

    bool hasUniformValue(const std::string& name) const;
    // The value set last; 0 (or a zero vector) when none was.
    float getUniformFloat(const std::string& name) const;
    Vec2 getUniformVec2(const std::string& name) const;

private:
    explicit ProgramState(ShaderProgram* program);
    bool accepts(const std::string& name, ShaderProgram::UniformType type) const;

    ShaderProgram* program_;  // retained
    std::map<std::string, float> floats_;
    std::map<std::string, Vec2> vec2s_;
};

}  // namespace engine
