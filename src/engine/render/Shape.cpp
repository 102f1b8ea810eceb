#include "engine/render/Shape.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/state/WorldLocal.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {

/// Every name SharedMesh has registered, for ClearCache (the registry cannot list its names).
std::set<std::string>& CachedNames() {
    static WorldLocal<std::set<std::string>> names;
    return *names;
}

void AppendFloat(std::string& out, float value) {
    // The shortest text that reads back as the same float: equal sizes give equal names, and only they.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

EnumNames<ShapeKind> ReflectEnum(ShapeKind*) {
    EnumNames<ShapeKind> names;
    for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule, ShapeKind::Cylinder, ShapeKind::Cone,
                           ShapeKind::Diamond, ShapeKind::Torus})
        names.push_back({Primitives::KindName(kind), kind});
    return names;
}

// Out of line so the vtable lives in one object file.
Shape::~Shape() = default;

void Shape::Awake() { Rebuild(); }

void Shape::Rebuild() {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter) filter = GetGameObject()->AddComponent<MeshFilter>();
    filter->mesh = SharedMesh(kind, size, segments);
}

std::string Shape::CacheName(ShapeKind kind, Vector3 size, int segments) {
    // Named by what the mesh ends up as: the Box has no segments, and counts past the limits build
    // the same mesh as the limit.
    segments = kind == ShapeKind::Box ? 0 : std::clamp(segments, Primitives::MIN_SEGMENTS, Primitives::MAX_SEGMENTS);
    std::string name = "Shape/";
    name += Primitives::KindName(kind);
    name += ' ';
    AppendFloat(name, size.x);
    name += 'x';
    AppendFloat(name, size.y);
    name += 'x';
    AppendFloat(name, size.z);
    name += '/';
    name += std::to_string(segments);
    return name;
}

std::shared_ptr<Mesh> Shape::SharedMesh(ShapeKind kind, Vector3 size, int segments) {
    const std::string name = CacheName(kind, size, segments);
    if (std::shared_ptr<Mesh> mesh = Mesh::Find(name)) return mesh;
    std::shared_ptr<Mesh> mesh = Primitives::Create(kind, size, segments);
    mesh->name = name;
    Mesh::Register(name, mesh);
    CachedNames().insert(name);
    return mesh;
}

void Shape::ClearCache() {
    for (const std::string& name : CachedNames()) Mesh::Register(name, nullptr);
    CachedNames().clear();
}

}  // namespace engine
