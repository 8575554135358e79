/*
 * Turns template fields into physics components. Each component type is registered with a builder,
 * which adds it to an object, and a checker, which reads the same fields without an object. Both
 * go through the same small readers, which throw TemplateFieldError for values out of range. The
 * checks are stricter than the component setters, which skip or clamp bad values silently, so a
 * mistake in a template is reported by field name.
 */
#include "engine/physics/physics_components.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/game_object.h"

#include <string>
#include <vector>

namespace engine {

namespace {

using Fields = nlohmann::ordered_json;

// Zero passes here, unlike in Positive: a radius of 0 is accepted while a mass of 0 is an error.
float NonNegative(const Fields& fields, const char* name, float fallback) {
    const float value = FieldFloat(fields, name, fallback);
    if (value < 0.0f) {
        throw TemplateFieldError(name, "must not be negative");
    }
    return value;
}

float Positive(const Fields& fields, const char* name, float fallback) {
    const float value = FieldFloat(fields, name, fallback);
    if (value <= 0.0f) {
        throw TemplateFieldError(name, "must be greater than 0");
    }
    return value;
}

// One negative axis is enough to refuse the size, but a zero axis is allowed: [1, 0, 1] passes as
// a flat box.
Vector3 Size(const Fields& fields) {
    const Vector3 size = FieldVector3(fields, "size", kVectorOne);
    if (size.x < 0.0f || size.y < 0.0f || size.z < 0.0f) {
        throw TemplateFieldError("size", "must not be negative");
    }
    return size;
}

// Reads and bakes the mesh. A null result means that neither list holds anything, which is valid
// and gives a collider without a body; bad data throws instead.
std::shared_ptr<const PhysicsMesh> Mesh(const Fields& fields) {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> triangles;
    // The key must be tested first, because operator[] on a const json object requires that it
    // exists.
    if (fields.contains("vertices")) {
        const Fields& list = fields["vertices"];
        if (!list.is_array()) {
            throw TemplateFieldError("vertices", "must be an array of [x, y, z] points");
        }
        for (const Fields& point : list) {
            // The type and length are tested before any element is read, so [1, 2] or [1, 2, "3"]
            // ends in a field error and not in a json exception from get.
            if (!point.is_array() || point.size() != 3 || !point[0].is_number() || !point[1].is_number() ||
                !point[2].is_number()) {
                throw TemplateFieldError("vertices", "must be an array of [x, y, z] points");
            }
            vertices.emplace_back(point[0].get<float>(), point[1].get<float>(), point[2].get<float>());
        }
    }
    if (fields.contains("triangles")) {
        const Fields& list = fields["triangles"];
        if (!list.is_array()) {
            throw TemplateFieldError("triangles", "must be an array of vertex indices");
        }
        for (const Fields& index : list) {
            // Parsed json marks only non-negative whole numbers as unsigned, so -1 and 1.5 are
            // both refused here.
            if (!index.is_number_unsigned()) {
                throw TemplateFieldError("triangles", "must be an array of vertex indices");
            }
            triangles.push_back(index.get<uint32_t>());
        }
    }
    // Only both lists being empty counts as no mesh. Vertices without triangles go on to Create,
    // which fails because no triangle is left, and triangles without vertices fail on their first
    // index.
    if (vertices.empty() && triangles.empty()) {
        return nullptr;
    }
    std::string error;
    auto mesh = PhysicsMesh::Create(vertices, triangles, &error);
    if (mesh == nullptr) {
        throw TemplateFieldError("triangles", error);
    }
    return mesh;
}

// The values read are dropped; the calls are made for the checks inside the readers. The other
// Check functions work the same way.
void CheckCommon(const Fields& fields) {
    FieldVector3(fields, "center", kVectorZero);
    FieldBool(fields, "isTrigger", false);
}

void CheckBox(const Fields& fields) {
    CheckCommon(fields);
    Size(fields);
}

void CheckSphere(const Fields& fields) {
    CheckCommon(fields);
    NonNegative(fields, "radius", 0.5f);
}

void CheckCapsule(const Fields& fields) {
    CheckCommon(fields);
    NonNegative(fields, "radius", 0.5f);
    NonNegative(fields, "height", 2.0f);
}

// Bakes the whole mesh and throws it away, since Create is what validates the indices and
// triangles.
void CheckMesh(const Fields& fields) {
    CheckCommon(fields);
    Mesh(fields);
}

// The fallbacks repeat those in the builder below; keep the two in step so that what is checked is
// also what gets built.
void CheckRigidbody(const Fields& fields) {
    Positive(fields, "mass", 1.0f);
    FieldBool(fields, "useGravity", true);
    FieldBool(fields, "isKinematic", false);
}

// Reads center directly and not through CheckCommon, because the controller's builder takes no
// isTrigger.
void CheckController(const Fields& fields) {
    FieldVector3(fields, "center", kVectorZero);
    NonNegative(fields, "radius", 0.5f);
    NonNegative(fields, "height", 2.0f);
    NonNegative(fields, "skinWidth", 0.02f);
    // The range is tested here because SetSlopeLimit would clamp: 120 is an error in a template
    // but would become 90 in the setter.
    const float slope = FieldFloat(fields, "slopeLimit", 45.0f);
    if (slope < 0.0f || slope > 90.0f) {
        throw TemplateFieldError("slopeLimit", "must be between 0 and 90 degrees");
    }
    NonNegative(fields, "minMoveDistance", 0.0f);
}

}  // namespace

// Most builders run their checker before AddComponent, so a bad field throws while the object is
// still unchanged. It also fixes which error comes first, since C++ leaves the evaluation order of
// the constructor arguments open.
void RegisterPhysicsComponents() {
    ComponentFactory::Register(
        "BoxCollider",
        [](GameObject& object, const Fields& fields) {
            CheckBox(fields);
            object.AddComponent<BoxCollider>(Size(fields), FieldVector3(fields, "center", kVectorZero),
                                             FieldBool(fields, "isTrigger", false));
        },
        CheckBox);
    ComponentFactory::Register(
        "SphereCollider",
        [](GameObject& object, const Fields& fields) {
            CheckSphere(fields);
            object.AddComponent<SphereCollider>(NonNegative(fields, "radius", 0.5f),
                                                FieldVector3(fields, "center", kVectorZero),
                                                FieldBool(fields, "isTrigger", false));
        },
        CheckSphere);
    ComponentFactory::Register(
        "CapsuleCollider",
        [](GameObject& object, const Fields& fields) {
            CheckCapsule(fields);
            object.AddComponent<CapsuleCollider>(
                NonNegative(fields, "radius", 0.5f), NonNegative(fields, "height", 2.0f),
                FieldVector3(fields, "center", kVectorZero), FieldBool(fields, "isTrigger", false));
        },
        CheckCapsule);
    ComponentFactory::Register(
        "MeshCollider",
        [](GameObject& object, const Fields& fields) {
            // Only the common fields are checked up front. Mesh(fields) validates as it builds the
            // argument, still ahead of AddComponent, and calling CheckMesh too would bake the tree
            // twice.
            CheckCommon(fields);
            MeshCollider& mesh =
                object.AddComponent<MeshCollider>(Mesh(fields), FieldBool(fields, "isTrigger", false));
            // The constructor takes no center, so it is set afterwards; if the body already
            // exists, SetCenter updates its shape.
            mesh.SetCenter(FieldVector3(fields, "center", kVectorZero));
        },
        CheckMesh);
    ComponentFactory::Register(
        "Rigidbody",
        [](GameObject& object, const Fields& fields) {
            CheckRigidbody(fields);
            object.AddComponent<Rigidbody>(Positive(fields, "mass", 1.0f),
                                           FieldBool(fields, "useGravity", true),
                                           FieldBool(fields, "isKinematic", false));
        },
        CheckRigidbody);
    ComponentFactory::Register(
        "CharacterController",
        [](GameObject& object, const Fields& fields) {
            CheckController(fields);
            CharacterController& controller = object.AddComponent<CharacterController>(
                NonNegative(fields, "radius", 0.5f), NonNegative(fields, "height", 2.0f),
                FieldVector3(fields, "center", kVectorZero));
            // These three have no constructor parameter. CheckController has already accepted
            // their values, so the setters do not skip or clamp them.
            controller.SetSkinWidth(NonNegative(fields, "skinWidth", 0.02f));
            controller.SetSlopeLimit(FieldFloat(fields, "slopeLimit", 45.0f));
            controller.SetMinMoveDistance(NonNegative(fields, "minMoveDistance", 0.0f));
        },
        CheckController);
}

}  // namespace engine
