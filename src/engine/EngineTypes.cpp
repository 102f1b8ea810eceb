/*
 * Hands the engine's content types to the type registry, one template call per type, so the set is
 * fixed at compile time. The function takes no input and keeps no state of its own; what it
 * changes lives in the registry.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBatch.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shape.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RenderImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

// A new engine type that content should name needs its header included above and a line here. Each
// type is passed only as a template argument, with no name or field list beside it; a type such as
// Animation describes its fields in its own static Reflect.
void RegisterEngineTypes() {
    TypeRegistry::Register<Animation>();
    // A clip is a data asset and not a component, yet it is registered the same way, since its
    // file names it in "type". AnimationCurve has no line here: it occurs inside a clip, as the
    // element type of the curves field.
    TypeRegistry::Register<AnimationClip>();
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<AnimatorController>();
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<MeshBatch>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<RenderTexture>();
    TypeRegistry::Register<Shape>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<TextMesh>();
    TypeRegistry::Register<BoxCollider>();
    TypeRegistry::Register<SphereCollider>();
    TypeRegistry::Register<CapsuleCollider>();
    TypeRegistry::Register<MeshCollider>();
    TypeRegistry::Register<CharacterController>();
    TypeRegistry::Register<Rigidbody>();
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<RenderImage>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<ScrollRect>();
    TypeRegistry::Register<RectClip>();
}

}  // namespace engine
