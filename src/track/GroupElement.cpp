#include "track/GroupElement.h"

#include <vector>

// Out of line so the vtable lives in one object file.
GroupElement::~GroupElement() = default;

void GroupElement::Init() {
    // A snapshot: UpdatePosition moves objects but never adds or removes any.
    for (Element* element : GetComponentsInChildren<Element>()) element->UpdatePosition();
}

void GroupElement::OnHit(engine::GameObject*) {}

float GroupElement::GetLength() const {
    const std::vector<Element*> elements = GetComponentsInChildren<Element>();
    return elements.empty() ? Position() : elements.back()->Position();
}
