#include "frame/Scene.h"

// Out of line so the vtable lives in one object file.
Scene::~Scene() = default;
