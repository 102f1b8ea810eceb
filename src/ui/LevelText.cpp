/*
 * Writes the caption from the profile's level on enabling; without a label or profile the text
 * stays.
 */
#include "ui/LevelText.h"

#include "playerdata/Profile.h"

std::string LevelText::Caption(int level) { return "Level " + std::to_string(level); }

void LevelText::OnEnable() {
    engine::Text* label = levelText.Get();
    if (label == nullptr) return;
    if (Profile* profile = Profile::Instance()) label->text = Caption(profile->Level());
}
