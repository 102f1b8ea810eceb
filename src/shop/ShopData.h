#pragma once
// The skin catalogue, a data asset loaded from the resource "ShopData":
//
//   {"type": "ShopData", "fields": {"skinList": ["Default", "Robot", ...]}}
//
// Each id is also a resource name: the skin's model is the template "Skins/" + id, its preview picture
// "Skins/Preview/" + id.

#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"

class ShopData {
public:
    /// Skin ids in catalogue order; the first is the skin a new player owns and wears.
    std::vector<std::string> skinList;

    static void Reflect(engine::TypeInfo<ShopData>& t) { t.Field("skinList", &ShopData::skinList); }
};
