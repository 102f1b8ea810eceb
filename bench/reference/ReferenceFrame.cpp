// bench_reference: the floor the game's rendered figures are set against. A bare SDL2 + GL 3.3 core
// program with none of the engine's code: it opens the window the game opens offscreen (SDL's
// offscreen driver over Mesa, the same GL attributes), compiles one shader, uploads a frame's worth
// of meshes and draws them as a level frame does (a ground filling the lower screen, then round
// props, lit and fogged per vertex), finishing each frame as the game's offscreen swap does.
//
//   bench_reference [--size WxH] [--frames N] [--triangles T] [--draws D] [--figures FILE]
//
// Logs "bench_reference: quitting after N frames" once its last frame is finished (the line
// bench_probe times the game by), then "median_frame_ms=M triangles=T draws=D", M the median time
// between ends of frame after the first WARM_UP_FRAMES (0 when no frame was past them); --figures
// appends that line to FILE as well (bench_probe drops what its command prints).

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

/// As the game's level benchmark: the first frames (first uploads, shader builds) are left out.
constexpr int WARM_UP_FRAMES = 120;
constexpr float PI = 3.14159265f;

struct Options {
    int width = 1080, height = 1920;
    int frames = 1;
    int triangles = 9000;
    int draws = 120;
    const char* figures = nullptr;
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* flag = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (std::strcmp(flag, "--size") == 0) {
            if (std::sscanf(value, "%dx%d", &o.width, &o.height) != 2) return false;
        } else if (std::strcmp(flag, "--frames") == 0) {
            o.frames = std::atoi(value);
        } else if (std::strcmp(flag, "--triangles") == 0) {
            o.triangles = std::atoi(value);
        } else if (std::strcmp(flag, "--draws") == 0) {
            o.draws = std::atoi(value);
        } else if (std::strcmp(flag, "--figures") == 0) {
            o.figures = value;
        } else {
            return false;
        }
    }
    return o.width > 0 && o.height > 0 && o.frames > 0 && o.draws > 1 && o.triangles >= 2 * o.draws;
}

/// Column-major 4×4.
struct Matrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    return r;
}

Matrix Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fovYDegrees * PI / 360.0f);
    Matrix p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.m[11] = -1;
    p.m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    p.m[15] = 0;
    return p;
}

/// A camera at `eye` looking at `target`, y up.
Matrix LookAt(const float eye[3], const float target[3]) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f) c /= fl;
    // side = forward × up, with up = y.
    float side[3] = {-f[2], 0, f[0]};
    const float sl = std::sqrt(side[0] * side[0] + side[2] * side[2]);
    for (float& c : side) c /= sl;
    const float up[3] = {side[1] * f[2] - side[2] * f[1], side[2] * f[0] - side[0] * f[2], side[0] * f[1] - side[1] * f[0]};
    Matrix v;
    for (int i = 0; i < 3; ++i) {
        v.m[i * 4 + 0] = side[i];
        v.m[i * 4 + 1] = up[i];
        v.m[i * 4 + 2] = -f[i];
    }
    v.m[12] = -(side[0] * eye[0] + side[1] * eye[1] + side[2] * eye[2]);
    v.m[13] = -(up[0] * eye[0] + up[1] * eye[1] + up[2] * eye[2]);
    v.m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    return v;
}

Matrix Translation(float x, float y, float z, float scale) {
    Matrix t;
    t.m[0] = t.m[5] = t.m[10] = scale;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

struct MeshData {
    std::vector<float> vertices;  // position and normal, interleaved
    std::vector<unsigned> indices;
};

/// A unit sphere of exactly `triangles` triangles (the last band left open where the count is not a
/// whole number of bands).
MeshData Sphere(int triangles) {
    const int rings = std::max(2, static_cast<int>(std::sqrt(triangles / 2.0)));
    const int segments = std::max(3, (triangles + 2 * rings - 1) / (2 * rings));
    MeshData mesh;
    for (int r = 0; r <= rings; ++r) {
        const float polar = PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2 * PI * static_cast<float>(s) / static_cast<float>(segments);
            const float n[3] = {std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
            mesh.vertices.insert(mesh.vertices.end(), {n[0] * 0.5f, n[1] * 0.5f, n[2] * 0.5f, n[0], n[1], n[2]});
        }
    }
    const unsigned row = static_cast<unsigned>(segments + 1);
    for (unsigned r = 0; r < static_cast<unsigned>(rings); ++r)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            const unsigned a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    mesh.indices.resize(std::min(mesh.indices.size(), static_cast<size_t>(triangles) * 3));
    return mesh;
}

/// The ground: two triangles reaching from under the camera to past the fog's end.
MeshData Ground() {
    MeshData mesh;
    mesh.vertices = {-40, 0, -10, 0, 1, 0, 40, 0, -10, 0, 1, 0, -40, 0, 200, 0, 1, 0, 40, 0, 200, 0, 1, 0};
    mesh.indices = {0, 2, 1, 1, 2, 3};
    return mesh;
}

const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 viewProjection;
uniform vec4 color;
uniform vec3 lightDirection;
uniform vec3 fogColor;
uniform vec2 fogRange;
out vec4 shade;
void main() {
    vec4 world = model * vec4(position, 1.0);
    gl_Position = viewProjection * world;
    float light = 0.35 + 0.65 * max(dot(normalize(mat3(model) * normal), -lightDirection), 0.0);
    float fog = clamp((fogRange.y - gl_Position.w) / (fogRange.y - fogRange.x), 0.0, 1.0);
    shade = vec4(mix(fogColor, color.rgb * light, fog), color.a);
}
)";

const char* FRAGMENT_SHADER = R"(#version 330 core
in vec4 shade;
out vec4 fragColor;
void main() { fragColor = shade; }
)";

GLuint CompileStage(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bench_reference: a shader does not compile: %s\n", log);
        std::exit(1);
    }
    return shader;
}

struct UploadedMesh {
    GLuint vao = 0, buffers[2] = {};
    GLsizei count = 0;
};

UploadedMesh Upload(const MeshData& data) {
    UploadedMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glBindVertexArray(mesh.vao);
    glGenBuffers(2, mesh.buffers);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)),
                 data.indices.data(), GL_STATIC_DRAW);
    mesh.count = static_cast<GLsizei>(data.indices.size());
    return mesh;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: bench_reference [--size WxH] [--frames N] [--triangles T] [--draws D] [--figures FILE] "
                     "(T at least 2 a draw, D at least 2)\n");
        return 2;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_reference: cannot start SDL's offscreen video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench_reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                          o.height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_reference: no GL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::printf("bench_reference: window offscreen %dx%d, %s, GL %s\n", o.width, o.height,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    const GLuint program = glCreateProgram();
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glUseProgram(program);
    const GLint modelAt = glGetUniformLocation(program, "model"), colorAt = glGetUniformLocation(program, "color");

    // One mesh a draw, as the level's props are each their own mesh.
    const int props = o.draws - 1;
    const int perProp = (o.triangles - 2) / props, extra = (o.triangles - 2) % props;
    std::vector<UploadedMesh> meshes = {Upload(Ground())};
    for (int i = 0; i < props; ++i) meshes.push_back(Upload(Sphere(perProp + (i < extra ? 1 : 0))));
    long long triangles = 0;
    for (const UploadedMesh& mesh : meshes) triangles += mesh.count / 3;

    const float eye[3] = {0, 6, -8}, target[3] = {0, 0, 12};
    const Matrix viewProjection = Multiply(
        Perspective(60, static_cast<float>(o.width) / static_cast<float>(o.height), 0.3f, 300), LookAt(eye, target));
    glUniformMatrix4fv(glGetUniformLocation(program, "viewProjection"), 1, GL_FALSE, viewProjection.m);
    const float light[3] = {-0.3f, -0.8f, 0.5f};
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    glUniform3f(glGetUniformLocation(program, "lightDirection"), light[0] / length, light[1] / length, light[2] / length);
    glUniform3f(glGetUniformLocation(program, "fogColor"), 0.62f, 0.80f, 0.95f);
    glUniform2f(glGetUniformLocation(program, "fogRange"), 20, 120);

    glViewport(0, 0, o.width, o.height);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(0.62f, 0.80f, 0.95f, 1);
    using Clock = std::chrono::steady_clock;
    std::vector<double> frameMs;
    Clock::time_point last = Clock::now();
    for (int frame = 0; frame < o.frames; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The props ride towards the camera a little each frame, so no frame is a copy of the last.
        const float scroll = std::fmod(static_cast<float>(frame) * 0.05f, 4.0f);
        for (size_t i = 0; i < meshes.size(); ++i) {
            const Matrix model = i == 0 ? Matrix{}
                                        : Translation(static_cast<float>(i % 5) * 2.5f - 5.0f, 0.8f,
                                                      static_cast<float>(i / 5) * 4.0f - scroll, 1.6f);
            glUniformMatrix4fv(modelAt, 1, GL_FALSE, model.m);
            const float shade = static_cast<float>(i) / static_cast<float>(meshes.size());
            glUniform4f(colorAt, i == 0 ? 0.45f : 0.3f + 0.6f * shade, i == 0 ? 0.45f : 0.5f, 0.9f - 0.6f * shade, 1);
            glBindVertexArray(meshes[i].vao);
            glDrawElements(GL_TRIANGLES, meshes[i].count, GL_UNSIGNED_INT, nullptr);
        }
        // The offscreen driver has no front buffer to show: the game's swap waits for the frame instead.
        glFinish();
        const Clock::time_point now = Clock::now();
        if (frame >= WARM_UP_FRAMES) frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    std::printf("bench_reference: quitting after %d frames\n", o.frames);
    std::sort(frameMs.begin(), frameMs.end());
    char figures[128];
    std::snprintf(figures, sizeof figures, "median_frame_ms=%.3f triangles=%lld draws=%zu\n",
                  frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2], triangles, meshes.size());
    std::fputs(figures, stdout);
    std::fflush(stdout);
    if (o.figures) {
        FILE* out = std::fopen(o.figures, "a");
        if (!out || std::fputs(figures, out) < 0 || std::fclose(out) != 0) {
            std::fprintf(stderr, "bench_reference: cannot append the figures to %s\n", o.figures);
            return 1;
        }
    }

    for (UploadedMesh& mesh : meshes) {
        glDeleteBuffers(2, mesh.buffers);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
