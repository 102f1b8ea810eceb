#include "paint/SpriteBook.h"

#include <algorithm>
#include <cmath>

// Every sprite is SIZE (128) pixels square, y up from the bottom-left, its middle at (64, 64). Icons
// use strokes about 18 pixels wide, so they stay bold at half size on a phone, and keep at least
// MARGIN clear pixels round them so filtering never reaches the picture's edge.

namespace paint {

namespace {

constexpr float S = SpriteBook::SIZE;
constexpr Vec2 MIDDLE{S / 2, S / 2};
constexpr float STROKE = 18;
constexpr Rgba WHITE{1, 1, 1, 1};

Picture White(const Shape& shape) {
    Picture picture(SpriteBook::SIZE, SpriteBook::SIZE);
    picture.Fill(shape, WHITE);
    return picture;
}

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// A rounded rectangle filling the sprite, its sides half a pixel in so they are anti-aliased too;
/// the rounding ends exactly at the 40-pixel slice border.
Picture RoundRect() { return White(Shape::RoundedBox(MIDDLE, {S / 2 - 0.5f, S / 2 - 0.5f}, 39.5f)); }

/// Round ends: a disc touching the sides (half a pixel in), cut in four corners of 64 pixels by the
/// slicing.
Picture Pill() { return White(Shape::Circle(MIDDLE, S / 2 - 0.5f)); }

Picture Circle() { return White(Shape::Circle(MIDDLE, 56)); }

Picture Ring() { return White(Shape::Circle(MIDDLE, 49).Outline(14)); }

/// Brightest in the middle and fading smoothly to nothing 57 pixels out, broad like a bell.
Picture Glow() {
    Picture picture(SpriteBook::SIZE, SpriteBook::SIZE);
    picture.Fill(Shape::Circle(MIDDLE, 57), [](Vec2 p) {
        const float t = std::min((p - MIDDLE).Length() / 57, 1.0f);
        const float falloff = 1 - t * t;
        return Rgba{1, 1, 1, falloff * falloff};
    });
    return picture;
}

/// Five points, the tips rounded; lowered a little so its outline sits in the middle.
Picture Star() { return White(Shape::Star({64, 59}, 5, 52, 23, 90).Grown(4)); }

/// A cut gem seen from the front: a light table facet on top between two crown facets, three
/// pavilion facets down to the point, in cyans and blues with a dark rim and a white glint.
Picture Gem() {
    Picture picture(SpriteBook::SIZE, SpriteBook::SIZE);
    const Vec2 topLeft{30, 100}, topRight{98, 100}, left{12, 74}, right{116, 74}, tip{64, 12};
    const Vec2 tableLeft{46, 100}, tableRight{82, 100}, girdleLeft{36, 74}, girdleRight{92, 74};
    const Shape outline = Shape::Polygon({topLeft, topRight, right, tip, left});
    picture.Fill(outline.Grown(5), Rgba::Hex(0x0D4FA0));
    picture.Fill(Shape::Polygon({topLeft, tableLeft, girdleLeft, left}), Rgba::Hex(0x7FE6FF));
    picture.Fill(Shape::Polygon({tableLeft, tableRight, girdleRight, girdleLeft}), Rgba::Hex(0xCFF7FF));
    picture.Fill(Shape::Polygon({tableRight, topRight, right, girdleRight}), Rgba::Hex(0x35C3F5));
    picture.Fill(Shape::Polygon({left, girdleLeft, tip}), Rgba::Hex(0x28A6EC));
    picture.Fill(Shape::Polygon({girdleLeft, girdleRight, tip}), Rgba::Hex(0x4FD8FF));
    picture.Fill(Shape::Polygon({girdleRight, right, tip}), Rgba::Hex(0x1C78D6));
    // Thin light seams between the facets read as cut edges.
    const Rgba seam = Rgba::Hex(0xFFFFFF, 0.45f);
    picture.Fill(Shape::Polyline({left, right}, 2).Intersect(outline), seam);
    picture.Fill(Shape::Polyline({tableLeft, girdleLeft, tip, girdleRight, tableRight}, 2).Intersect(outline), seam);
    // A four-pointed glint on the table.
    picture.Fill(Shape::Star({56, 90}, 4, 9, 2.5f, 90), Rgba::Hex(0xFFFFFF, 0.95f));
    return picture;
}

/// A padlock: a rounded body with a keyhole and a shackle arching over it.
Picture Lock() {
    const Shape body = Shape::RoundedBox({64, 46}, {40, 31}, 11);
    const Shape shackle = Shape::Arc({64, 80}, 24, 0, 180, 13)
                              .Union(Shape::Capsule({40, 80}, {40, 70}, 13))
                              .Union(Shape::Capsule({88, 80}, {88, 70}, 13));
    const Shape keyhole = Shape::Circle({64, 52}, 8).Union(Shape::Capsule({64, 50}, {64, 34}, 8));
    return White(body.Minus(keyhole).Union(shackle));
}

Picture Check() { return White(Shape::Polyline({{28, 66}, {53, 41}, {101, 89}}, STROKE)); }

Picture Close() {
    return White(Shape::Capsule({36, 36}, {92, 92}, STROKE).Union(Shape::Capsule({36, 92}, {92, 36}, STROKE)));
}

Shape Chevron() { return Shape::Polyline({{82, 22}, {44, 64}, {82, 106}}, STROKE); }

Picture ArrowLeft() { return White(Chevron()); }

Picture ArrowRight() { return White(Chevron().MirroredX(64)); }

/// A cog of eight rounded teeth round a body with a hole.
Picture Gear() {
    Shape cog = Shape::Circle(MIDDLE, 41);
    for (int i = 0; i < 8; ++i)
        cog = cog.Union(Shape::RoundedBox({64 + 47, 64}, {10, 10}, 4).Rotated(MIDDLE, 45.0f * static_cast<float>(i)));
    return White(cog.Minus(Shape::Circle(MIDDLE, 17)));
}

/// A hand from the back pointing up: the index finger raised, the other three folded to its
/// right, the thumb out to the left.
Picture Hand() {
    const Shape palm = Shape::RoundedBox({72, 40}, {34, 27}, 18);
    const Shape index = Shape::Capsule({48, 58}, {48, 108}, 21);
    const Shape middle = Shape::Capsule({68, 56}, {68, 78}, 19);
    const Shape ring = Shape::Capsule({86, 56}, {86, 73}, 18);
    const Shape little = Shape::Capsule({102, 50}, {102, 64}, 16);
    const Shape thumb = Shape::Capsule({46, 36}, {24, 60}, 19);
    // Narrow gaps between the fingers' tips, so they do not merge into a mitten.
    const Shape gaps = Shape::Capsule({58, 66}, {58, 130}, 2.5f)
                           .Union(Shape::Capsule({77, 62}, {77, 130}, 2.5f))
                           .Union(Shape::Capsule({94.5f, 58}, {94.5f, 130}, 2.5f));
    return White(palm.Union(middle).Union(ring).Union(little).Minus(gaps).Union(index).Union(thumb));
}

/// A shopping bag: a body a little wider at the bottom, a handle arch and the two holes it goes
/// through.
Picture Bag() {
    const Shape body = Shape::Polygon({{26, 16}, {102, 16}, {96, 82}, {32, 82}}).Grown(6);
    const Shape handle = Shape::Arc({64, 80}, 22, 0, 180, 10);
    const Shape holes = Shape::Circle({42, 72}, 5).Union(Shape::Circle({86, 72}, 5));
    return White(body.Minus(holes).Union(handle.Minus(body)));
}

/// A loudspeaker with two sound waves.
Picture Sound() {
    const Shape speaker = Shape::Polygon({{20, 50}, {40, 50}, {62, 28}, {62, 100}, {40, 78}, {20, 78}}).Grown(4);
    const Shape waves = Shape::Arc({64, 64}, 22, -50, 50, 11).Union(Shape::Arc({64, 64}, 40, -50, 50, 11));
    return White(speaker.Union(waves));
}

/// Two beamed eighth notes.
Picture Music() {
    const Shape heads = Shape::Ellipse({38, 34}, {17, 12}, 25).Union(Shape::Ellipse({88, 44}, {17, 12}, 25));
    const Shape stems = Shape::Capsule({51, 40}, {51, 104}, 10).Union(Shape::Capsule({101, 50}, {101, 114}, 10));
    const Shape beam = Shape::Polygon({{46, 96}, {106, 106}, {106, 120}, {46, 110}});
    return White(heads.Union(stems).Union(beam));
}

/// A phone with vibration marks either side.
Picture Vibrate() {
    const Shape phone = Shape::RoundedBox(MIDDLE, {23, 42}, 10)
                            .Minus(Shape::RoundedBox({64, 68}, {15, 28}, 3))
                            .Union(Shape::Circle({64, 30}, 4));
    Shape marks = Shape::Arc(MIDDLE, 36, -28, 28, 9).Union(Shape::Arc(MIDDLE, 50, -22, 22, 9));
    marks = marks.Union(marks.MirroredX(64));
    return White(phone.Union(marks));
}

/// A circular arrow running anticlockwise, its head chasing its tail across a gap at the top left.
Picture Replay() {
    const Vec2 centre{64, 62};
    const float radius = 38, endAngle = 100;
    const Shape arc = Shape::Arc(centre, radius, 150, 360 + endAngle, 15);
    const Vec2 end = centre + Vec2::FromAngle(endAngle) * radius;
    const Vec2 along = Vec2::FromAngle(endAngle + 90), across = Vec2::FromAngle(endAngle);
    const Shape head = Shape::Polygon({end + across * 19, end + along * 20, end - across * 19}).Grown(2);
    return White(arc.Union(head));
}

/// A video camera: a rounded body and the lens hood opening to the right.
Picture Video() {
    const Shape body = Shape::RoundedBox({50, 64}, {35, 27}, 10);
    const Shape hood = Shape::Polygon({{82, 56}, {112, 40}, {112, 88}, {82, 72}}).Grown(3);
    return White(body.Union(hood));
}

/// Twelve wedge-shaped rays from the middle, alternately long and short, fading out towards their
/// tips; it is meant to turn slowly behind a reward.
Picture Shine() {
    constexpr int RAYS = 12;
    constexpr float STEP = 360.0f / RAYS;
    constexpr float HALF_RAY = STEP * 0.25f;  // each ray fills half its step
    constexpr float PI = 3.14159265358979f;
    // Degrees from p's direction to the middle of the nearest ray, and that ray's number.
    auto nearestRay = [](Vec2 d, int& ray) {
        const float angle = std::atan2(d.y, d.x) * 180 / PI + 360 + STEP / 2;
        ray = static_cast<int>(angle / STEP) % RAYS;
        return std::abs(angle - STEP * std::floor(angle / STEP) - STEP / 2);
    };
    const Shape rays([nearestRay](Vec2 p) {
        const Vec2 d = p - MIDDLE;
        int ray = 0;
        // The distance to the ray's straight side, as long as it is the nearer part.
        return d.Length() * std::sin((nearestRay(d, ray) - HALF_RAY) * PI / 180);
    });
    Picture picture(SpriteBook::SIZE, SpriteBook::SIZE);
    picture.Fill(rays.Intersect(Shape::Circle(MIDDLE, 57)), [nearestRay](Vec2 p) {
        const Vec2 d = p - MIDDLE;
        int ray = 0;
        nearestRay(d, ray);
        const float reach = ray % 2 == 0 ? 57 : 46;
        return Rgba{1, 1, 1, 1 - SmoothStep(reach * 0.2f, reach, d.Length())};
    });
    return picture;
}

}  // namespace

const std::vector<SpriteBook::Recipe>& SpriteBook::All() {
    static const std::vector<Recipe> recipes = {
        {"RoundRect", "white rounded rectangle, corner radius 40, for sliced panels", 40, true, RoundRect},
        {"Pill", "white rectangle with fully round ends, for sliced buttons and bars", 64, true, Pill},
        {"Circle", "white disc", 0, true, Circle},
        {"Ring", "white ring", 0, true, Ring},
        {"Glow", "soft white radial glow fading to transparent", 0, true, Glow},
        {"Star", "white five-point star with rounded tips", 0, true, Star},
        {"Gem", "cyan and blue faceted gem with a light top facet, shown untinted", 0, false, Gem},
        {"Lock", "white padlock with a keyhole", 0, true, Lock},
        {"Check", "white tick", 0, true, Check},
        {"Close", "white X", 0, true, Close},
        {"ArrowLeft", "white chevron pointing left", 0, true, ArrowLeft},
        {"ArrowRight", "white chevron pointing right", 0, true, ArrowRight},
        {"Gear", "white settings cog", 0, true, Gear},
        {"Hand", "white hand pointing up with its index finger, for hold to run", 0, true, Hand},
        {"Bag", "white shopping bag", 0, true, Bag},
        {"Sound", "white loudspeaker with sound waves", 0, true, Sound},
        {"Music", "white pair of beamed notes", 0, true, Music},
        {"Vibrate", "white phone with vibration marks", 0, true, Vibrate},
        {"Replay", "white circular arrow", 0, true, Replay},
        {"Video", "white video camera, for rewarded videos", 0, true, Video},
        {"Shine", "white sun-burst of wedge rays fading outwards, behind rewards", 0, true, Shine},
    };
    return recipes;
}

const SpriteBook::Recipe* SpriteBook::Find(std::string_view name) {
    for (const Recipe& recipe : All())
        if (recipe.name == name) return &recipe;
    return nullptr;
}

}  // namespace paint
