#pragma once
// Keeps its scene object alive across scene loads (from its first frame on).

#include "frame/Singleton.h"

class DontDestroy : public Singleton<DontDestroy> {
public:
    void Start() override;

    static void Reflect(engine::TypeInfo<DontDestroy>&) {}
};
