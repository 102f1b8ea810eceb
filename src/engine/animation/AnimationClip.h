#pragma once
// A clip: curves that pose objects below an animated one over one pass of normalised time. Content
// keeps each clip as a data asset under Animations/ (see AnimationCurve.h for the curves):
//   {"type": "AnimationClip", "fields": {"curves": [...]}}
// An Animator state or an Animation names the clip by resource name ("Animations/Runner/Run");
// AnimationSystem loads, checks and caches it, then samples it every frame.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/content/TypeInfo.h"

namespace engine {

/// The transform property a curve drives.
enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale };

class AnimationClip {
public:
    std::vector<AnimationCurve> curves;

    /// Checks every curve and readies it for sampling; a faulty curve is left out with an error line
    /// naming `name`, the curve and the fix. Sampling needs this first; calling it again does nothing.
    void Prepare(const std::string& name);

    /// Curves that passed the checks (valid after Prepare).
    size_t GetCurveCount() const { return prepared_.size(); }
    const std::string& GetPath(size_t curve) const { return prepared_[curve].path; }
    AnimatedProperty GetProperty(size_t curve) const { return prepared_[curve].property; }
    /// The first axis (0 x, 1 y, 2 z) and the number of axes (1 or 3) the curve writes.
    int GetFirstAxis(size_t curve) const { return prepared_[curve].firstAxis; }
    int GetWidth(size_t curve) const { return prepared_[curve].width; }
    /// Writes the curve's GetWidth values at normalised time t (held at the first and last key outside
    /// them) into out.
    void Evaluate(size_t curve, float t, float* out) const;

    static void Reflect(TypeInfo<AnimationClip>& t) { t.Field("curves", &AnimationClip::curves); }

private:
    struct Prepared {
        std::string path;
        AnimatedProperty property;
        int firstAxis;
        int width;
        bool smooth;
        std::vector<float> times;
        /// width values per key, then the same layout for the slopes (value per unit of time).
        std::vector<float> values;
        std::vector<float> slopes;
    };

    /// Why a curve is faulty, or "" when it is fine (then `out` is filled).
    static std::string Check(const AnimationCurve& curve, Prepared& out);
    static void ComputeSlopes(Prepared& curve);

    std::vector<Prepared> prepared_;
    bool isPrepared_ = false;
};

}  // namespace engine
