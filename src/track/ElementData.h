#pragma once
// A serialisable pair of a distance and an element; kept for content, no operation uses it.

#include "engine/content/TypeInfo.h"
#include "engine/core/Handle.h"
#include "track/Element.h"

struct ElementData {
    float position = 0;
    engine::Handle<Element> element;

    static void Reflect(engine::TypeInfo<ElementData>& t) {
        t.Field("position", &ElementData::position).Field("element", &ElementData::element);
    }
};
