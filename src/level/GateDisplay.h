#pragma once
// The display rule shared by height and girth gates: the text and the panel follow the formula's
// characters, not its effect ("*0.5" shrinks the value yet shows blue, and sounds like a gain).

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/TextMesh.h"

class GateDisplay {
public:
    /// The formula as players read it: every "*" becomes "x", then every "/" becomes ":".
    static std::string DisplayText(const std::string& calculation);
    /// The formula contains "/" or "-" (red panel, "punch").
    static bool IsReducing(const std::string& calculation);
    /// Sets the text and shows exactly one of the panels; missing pieces are skipped.
    static void Apply(const std::string& calculation, engine::TextMesh* text, engine::GameObject* red,
                      engine::GameObject* blue);
};
