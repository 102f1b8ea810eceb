#pragma once
// The element kind that groups others: its own distance along the segment is where the distances of
// the elements below it count from. Groups may nest.

#include "engine/content/TypeInfo.h"
#include "track/Element.h"

class GroupElement : public Element {
public:
    ~GroupElement() override;

    /// UpdatePosition on every active Element at or below this group, the group itself first, in
    /// hierarchy order.
    void Init() override;
    /// Does nothing.
    void OnHit(engine::GameObject* collider) override;
    /// The Position of the last active Element at or below this group in hierarchy order (the group's
    /// own when it holds none).
    float GetLength() const;

    static void Reflect(engine::TypeInfo<GroupElement>& t) { t.Inherit<Element>(); }
};
