#pragma once
// One linked GLSL program. Needs a current GL context from Build to destruction.

#include "engine/platform/Gl.h"

#include <string>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links the two stages, each source without its #version line (the dialect's
    /// prologue goes first); false with `error` holding the compiler's log (prefixed with `name` and
    /// the stage) when either fails.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    bool IsBuilt() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    /// The location of a uniform, -1 when the program has none of that name (or the compiler dropped it).
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace engine
