/*
 * Turns the curves of a clip, as content wrote them, into flat arrays that can be sampled each
 * frame without further checks. Prepare runs once: it validates a curve, works out its slopes and
 * keeps it, or logs why it was dropped. Evaluate then reads the prepared arrays alone and relies
 * on what validation ensured: at least one key, strictly increasing times and a fixed number of
 * values per key.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace engine {

namespace {

struct PropertyName {
    const char* name;
    AnimatedProperty property;
};

constexpr PropertyName PROPERTIES[] = {
    {"localPosition", AnimatedProperty::LocalPosition},
    {"localRotation", AnimatedProperty::LocalRotation},
    {"localScale", AnimatedProperty::LocalScale},
};

}  // namespace

// Dropped curves leave no gap, so the index that Evaluate and the getters take counts prepared
// curves: if curve 0 of three is faulty, curve 1 becomes index 0. The flag is set before the work,
// so curves changed after the first call are not picked up.
void AnimationClip::Prepare(const std::string& name) {
    if (isPrepared_) return;
    isPrepared_ = true;
    prepared_.clear();
    prepared_.reserve(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        Prepared curve;
        const std::string why = Check(curves[i], curve);
        if (!why.empty()) {
            Log::Error("AnimationClip '" + name + "', curve " + std::to_string(i) + " ('" + curves[i].path + "' " +
                       curves[i].property + "): " + why + "; it is left out");
            continue;
        }
        ComputeSlopes(curve);
        prepared_.push_back(std::move(curve));
    }
}

// Fills out as it goes, so after a failure it is half filled and must be thrown away, as Prepare
// does. Without a dot, find gives npos and base is the whole property name.
std::string AnimationClip::Check(const AnimationCurve& curve, Prepared& out) {
    const std::string& property = curve.property;
    const size_t dot = property.find('.');
    const std::string base = property.substr(0, dot);
    const PropertyName* found = nullptr;
    for (const PropertyName& p : PROPERTIES)
        if (base == p.name) found = &p;
    if (!found) return "unknown property (use localPosition, localRotation or localScale, optionally with .x, .y or .z)";
    out.property = found->property;
    out.firstAxis = 0;
    out.width = 3;
    if (dot != std::string::npos) {
        const std::string axis = property.substr(dot + 1);
        if (axis != "x" && axis != "y" && axis != "z") return "unknown axis '" + axis + "' (use x, y or z)";
        // "localRotation.y" gives first axis 1 and width 1; without an axis the curve writes all
        // three from x.
        out.firstAxis = axis[0] - 'x';
        out.width = 1;
    }
    if (curve.keys.empty()) return "no keys";
    // The time comes first in a key, so one axis needs 2 numbers and a whole vector 4.
    const size_t perKey = static_cast<size_t>(out.width) + 1;
    for (size_t k = 0; k < curve.keys.size(); ++k) {
        const std::vector<float>& key = curve.keys[k];
        const std::string where = "key " + std::to_string(k);
        if (key.size() != perKey)
            return where + " has " + std::to_string(key.size()) + " numbers; expected " + std::to_string(perKey) +
                   (out.width == 1 ? " ([time, value])" : " ([time, x, y, z])");
        // This comes before the range test because NaN compares false both ways and would pass it.
        for (float v : key)
            if (!std::isfinite(v)) return where + " holds a number that is not finite";
        if (key[0] < 0 || key[0] > 1) return where + ": time " + std::to_string(key[0]) + " is outside 0..1 (times are normalised)";
        // Equal times are refused too: Evaluate and ComputeSlopes divide by the difference between
        // key times.
        if (k > 0 && !(key[0] > curve.keys[k - 1][0])) return where + ": times must increase from key to key";
        out.times.push_back(key[0]);
        out.values.insert(out.values.end(), key.begin() + 1, key.end());
    }
    out.path = curve.path;
    out.smooth = curve.interpolation == CurveInterpolation::Smooth;
    return {};
}

void AnimationClip::ComputeSlopes(Prepared& curve) {
    const size_t n = curve.times.size();
    const int w = curve.width;
    // Slopes stay zero for linear curves, for a single key and at the ends of an open curve, which
    // makes the latter ease in and out.
    curve.slopes.assign(curve.values.size(), 0.0f);
    if (!curve.smooth || n < 2) return;
    const auto value = [&](size_t key, int axis) { return curve.values[key * w + axis]; };
    // An inner slope is the rise between its two neighbours over their time: for keys (0, 0),
    // (0.25, 10), (0.75, -10), (1, 0), the second gets (-10 - 0) / 0.75, about -13.3.
    for (size_t k = 1; k + 1 < n; ++k)
        for (int a = 0; a < w; ++a)
            curve.slopes[k * w + a] =
                (value(k + 1, a) - value(k - 1, a)) / (curve.times[k + 1] - curve.times[k - 1]);
    // A closed curve (a loop that ends where it starts) keeps its slope across the wrap, so a cycle
    // has no kink at its seam; any other curve eases into its first and out of its last key.
    bool closed = n >= 3 && curve.times[0] == 0 && curve.times[n - 1] == 1;
    for (int a = 0; a < w && closed; ++a) closed = value(0, a) == value(n - 1, a);
    if (!closed) return;
    // The neighbours of the seam are the second key and the last but one, measured across the
    // wrap. In the same example the span is 0.25 + 0.25 = 0.5 and both ends get (10 - -10) / 0.5 =
    // 40.
    const float span = curve.times[1] + (1 - curve.times[n - 2]);
    for (int a = 0; a < w; ++a) {
        const float slope = (value(1, a) - value(n - 2, a)) / span;
        curve.slopes[a] = slope;
        curve.slopes[(n - 1) * w + a] = slope;
    }
}

void AnimationClip::Evaluate(size_t index, float t, float* out) const {
    const Prepared& curve = prepared_[index];
    const int w = curve.width;
    const size_t n = curve.times.size();
    // Written as a negation so that a NaN time also takes the first key instead of reaching the
    // search.
    if (!(t > curve.times[0]) || n == 1) {
        std::copy_n(curve.values.begin(), w, out);
        return;
    }
    if (t >= curve.times[n - 1]) {
        std::copy_n(curve.values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    // The segment [times[k], times[k + 1]) holding t.
    const size_t k = static_cast<size_t>(std::upper_bound(curve.times.begin(), curve.times.end(), t) -
                                         curve.times.begin()) - 1;
    const float span = curve.times[k + 1] - curve.times[k];
    const float s = (t - curve.times[k]) / span;
    const float* a = &curve.values[k * w];
    const float* b = a + w;
    if (!curve.smooth) {
        for (int i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * s;
        return;
    }
    const float* ma = &curve.slopes[k * w];
    const float* mb = ma + w;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Slopes are per unit of clip time while s runs 0 to 1 within the segment, hence the factor
    // span. From 30 at time 0 to -30 at 0.5 with flat slopes, t = 0.125 gives s = 0.25 and 0.84375
    // * 30 - 0.15625 * 30 = 20.625, where a straight line gives 15.
    for (int i = 0; i < w; ++i) out[i] = h00 * a[i] + h10 * span * ma[i] + h01 * b[i] + h11 * span * mb[i];
}

}  // namespace engine
