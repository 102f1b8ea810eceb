/*
 * Derives a gate's text and panel from the formula's characters alone, without evaluating it.
 */
#include "level/GateDisplay.h"

#include <algorithm>

// Edits a copy, so the formula itself stays usable: "*2" reads "x2" and "/2" reads ":2".
std::string GateDisplay::DisplayText(const std::string& calculation) {
    std::string text = calculation;
    std::replace(text.begin(), text.end(), '*', 'x');
    std::replace(text.begin(), text.end(), '/', ':');
    return text;
}

// An empty formula contains neither character, so it counts as not reducing.
bool GateDisplay::IsReducing(const std::string& calculation) {
    return calculation.find('/') != std::string::npos || calculation.find('-') != std::string::npos;
}

void GateDisplay::Apply(const std::string& calculation, engine::TextMesh* text, engine::GameObject* red,
                        engine::GameObject* blue) {
    if (text) text->text = DisplayText(calculation);
    const bool reducing = IsReducing(calculation);
    if (red) red->SetActive(reducing);
    if (blue) blue->SetActive(!reducing);
}
