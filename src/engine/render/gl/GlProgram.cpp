/*
 * Turns two GLSL sources into one linked program, stopping at the first step that fails. A failure
 * frees the GL objects made so far and hands back the driver's log. The member id_ changes only
 * after a successful link, so a failed rebuild leaves the earlier program in use.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

#include "engine/render/gl/GlDialect.h"

namespace engine {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 still gets one zero byte, so the text reads as an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string log(text.data());
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

GLuint Compile(GLenum stage, const char* source, std::string& log) {
    GLuint shader = glCreateShader(stage);
    // GL joins the two strings in order, and #version has to come before the rest of the shader.
    const char* parts[] = {GlShaderPrologue(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    log = InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
    std::string log;
    GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex) {
        error = std::string("the ") + name + " vertex shader does not compile: " + log;
        return false;
    }
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) {
        // The vertex stage has already compiled, and this early return is the last place that can
        // free it.
        glDeleteShader(vertex);
        error = std::string("the ") + name + " fragment shader does not compile: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps what it needs; the stages can go whatever the outcome.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the program, so it is read before the delete.
        error = std::string("the ") + name + " shader does not link: " + InfoLog(program, true);
        glDeleteProgram(program);
        return false;
    }
    // Uniform locations belong to the program being replaced, so callers look them up again after
    // a rebuild.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

}  // namespace engine
