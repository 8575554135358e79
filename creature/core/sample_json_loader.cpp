/*
 * Turns ordered JSON trees into skeleton and animation records by recursive descent. A loader
 * first makes sure its value is an object, itself or through the shared keyframe reader, then
 * takes scalar keys through JsonFields and hands nested arrays and objects to the loader for the
 * element type. Nested reads run inside InContext, so an error thrown deep down gathers its path
 * while it unwinds. No state is kept between calls, and lists keep the order of the JSON array.
 */
#include "creature/core/sample_json_loader.h"

#include <string>
#include <utility>

#include "creature/core/data_error.h"
#include "creature/core/json_fields.h"

namespace creature::VorpelCore::VorpelMixer {
namespace {

namespace F = JsonFields;
using Json = nlohmann::ordered_json;

// Runs read and prefixes any DataError with where it happened.
template <typename Read>
auto InContext(const std::string& where, Read read) -> decltype(read()) {
    // Calls nest, and each one puts its prefix in front of the text already there, so the path
    // reads from the outside in: a bad key in an attachment becomes skins[0]: skin "default", slot
    // "tail": attachment "a": and then the cause. Anything that is not a DataError passes through
    // without a prefix.
    try {
        return read();
    } catch (const DataError& e) {
        throw DataError(where + ": " + e.what());
    }
}

// Runs before any key is looked up. A JSON null fails here too, so a null element in a list is an
// error and not an absent record.
void RequireObject(const Json& obj) {
    if (!obj.is_object()) {
        throw DataError(std::string("expected an object, found ") + obj.type_name());
    }
}

// Each element of the array under key read by readOne, with its index in any error.
template <typename T, typename ReadOne>
std::optional<std::vector<T>> ReadList(const Json& obj, const char* key, ReadOne readOne) {
    const Json* array = F::Array(obj, key);
    // A missing key gives nullopt while an empty array gives an engaged, empty list, so callers
    // can tell the two apart.
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<T> out;
    out.reserve(array->size());
    for (size_t i = 0; i < array->size(); ++i) {
        // The lambda runs at once, inside this iteration, so capturing i and array by reference is
        // sound. For the fourth element of "offsets" the prefix is offsets[3].
        out.push_back(InContext(std::string(key) + "[" + std::to_string(i) + "]",
                                [&] { return readOne((*array)[i]); }));
    }
    return out;
}

// Unlike ReadList, a missing key and an empty array both end as an empty vector. Each element gets
// its own shared pointer to a const record, which lets a mixed skeleton hold the same record as
// the sample without copying it.
template <typename T, typename ReadOne>
std::vector<std::shared_ptr<const T>> ReadSharedList(const Json& obj, const char* key, ReadOne readOne) {
    std::vector<std::shared_ptr<const T>> out;
    const Json* array = F::Array(obj, key);
    if (array == nullptr) {
        return out;
    }
    out.reserve(array->size());
    for (size_t i = 0; i < array->size(); ++i) {
        out.push_back(std::make_shared<const T>(InContext(std::string(key) + "[" + std::to_string(i) + "]",
                                                          [&] { return readOne((*array)[i]); })));
    }
    return out;
}

// The caller has already fetched the array; key serves only the error text. That text names the
// key and the type found, not the index, and a single element that is not a string rejects the
// whole list.
std::vector<std::string> ReadTexts(const Json& array, const char* key) {
    std::vector<std::string> out;
    out.reserve(array.size());
    for (const Json& v : array) {
        if (!v.is_string()) {
            throw DataError(std::string("key \"") + key + "\": expected texts, found " + v.type_name());
        }
        out.push_back(v.get<std::string>());
    }
    return out;
}

// Null means the key is missing; an empty array gives a non-null, empty vector. The flag whole
// must agree with T: true for int32_t, false for float. It is a run-time flag, so both branches
// are compiled for each T, hence the casts.
template <typename T>
std::shared_ptr<const std::vector<T>> SharedList(const Json& obj, const char* key, bool whole) {
    const Json* array = F::Array(obj, key);
    if (array == nullptr) {
        return nullptr;
    }
    auto out = std::make_shared<std::vector<T>>();
    out->reserve(array->size());
    for (const Json& v : *array) {
        // JSON booleans and nulls are not numbers to the library, so they are rejected here and
        // not turned into 0 or 1.
        if (!v.is_number()) {
            throw DataError(std::string("key \"") + key + "\": expected numbers, found " + v.type_name());
        }
        // Going through double loses nothing for whole numbers in the int32_t range, since a
        // double holds each of them exactly; the narrowing is left to ToWhole or ToFloat.
        double d = v.get<double>();
        if (whole) {
            out->push_back(static_cast<T>(F::ToWhole(d, key)));
        } else {
            out->push_back(static_cast<T>(F::ToFloat(d, key)));
        }
    }
    return out;
}

}  // namespace

// An empty optional is passed on as it is. Loaders whose record needs a plain number add value_or
// themselves, so each default stands next to the field it fills.
std::optional<int32_t> SampleJSONLoader::GetNullableInt(const Json& obj, const char* key) {
    return F::Whole(obj, key);
}

std::optional<float> SampleJSONLoader::GetNullableFloat(const Json& obj, const char* key) {
    return F::Float(obj, key);
}

std::optional<bool> SampleJSONLoader::GetNullableBool(const Json& obj, const char* key) {
    return F::Bool(obj, key);
}

// Copies the list out of its shared pointer. The null that SharedList gives for a missing key has
// to be tested before it is dereferenced.
std::vector<float> SampleJSONLoader::GetNullableFloatList(const Json& obj, const char* key) {
    auto list = SharedList<float>(obj, key, false);
    return list ? *list : std::vector<float>{};
}

std::vector<int32_t> SampleJSONLoader::GetNullableIntList(const Json& obj, const char* key) {
    auto list = SharedList<int32_t>(obj, key, true);
    return list ? *list : std::vector<int32_t>{};
}

// "bones", "slots", "skins" and "ik" may be missing and then give empty lists, but "events" and
// "keyAnimations" must be present, even if only as {}.
SampleSkeletonData SampleJSONLoader::LoadSampleSkeletonData(const Json& obj) {
    RequireObject(obj);
    SampleSkeletonData s;
    s.name = F::Text(obj, "name");
    s.bones = ReadSharedList<SampleBoneData>(obj, "bones", LoadSampleBoneData);
    s.slots = ReadSharedList<SampleSlotData>(obj, "slots", LoadSampleSlotData);
    s.skins = ReadSharedList<SampleSkinData>(obj, "skins", LoadSampleSkinData);

    const Json* events = F::Object(obj, "events");
    if (events == nullptr) {
        throw DataError("no \"events\" object");
    }
    for (const auto& item_eventName : events->items()) {
        const std::string& eventName = item_eventName.key();
        const Json& values = item_eventName.value();
        InContext("events \"" + eventName + "\"", [&] {
            RequireObject(values);
            // Indexing creates the entry before any value is read, so an event with an empty
            // object is still registered. The mixer later collects exactly these event names.
            auto& map = s.events[eventName];
            for (const auto& item_key : values.items()) {
                const std::string& key = item_key.key();
                const Json& value = item_key.value();
                map.Set(key, InContext("\"" + key + "\"", [&] { return LoadSampleEventValueData(value); }));
            }
            // The work is done through the captured references; the returned value is discarded.
            return 0;
        });
    }

    const Json* keyAnimations = F::Object(obj, "keyAnimations");
    if (keyAnimations == nullptr) {
        throw DataError("no \"keyAnimations\" object");
    }
    for (const auto& item_animation : keyAnimations->items()) {
        const std::string& animation = item_animation.key();
        const Json& key = item_animation.value();
        // These keys are free-form animation names, so the type check is made here and the message
        // names the animation concerned.
        if (!key.is_string()) {
            throw DataError("keyAnimations \"" + animation + "\": expected text, found " + key.type_name());
        }
        s.keyAnimations.Set(animation, key.get<std::string>());
    }

    s.ik = ReadSharedList<SampleIkData>(obj, "ik", LoadSampleIkData);
    return s;
}

// Position, rotation, length and skin stay optional, so "not given" survives into the record. The
// mixer's CorrectBones takes a bone with an empty parent as a root.
SampleBoneData SampleJSONLoader::LoadSampleBoneData(const Json& obj) {
    RequireObject(obj);
    SampleBoneData b;
    b.name = F::Text(obj, "name");
    b.parent = F::Text(obj, "parent");
    b.color = F::Text(obj, "color");
    b.transform = F::Text(obj, "transform");
    b.length = GetNullableFloat(obj, "length");
    b.x = GetNullableFloat(obj, "x");
    b.y = GetNullableFloat(obj, "y");
    b.rotation = GetNullableFloat(obj, "rotation");
    // Scale is a factor, so its neutral value is 1 and not 0: a bone with only scaleX 0.5 ends
    // with 0.5 and 1.
    b.scaleX = GetNullableFloat(obj, "scaleX").value_or(1.0F);
    b.scaleY = GetNullableFloat(obj, "scaleY").value_or(1.0F);
    b.skin = GetNullableBool(obj, "skin");
    return b;
}

// The bone name is not compared with the bone list here, and the blend mode is kept as text.
SampleSlotData SampleJSONLoader::LoadSampleSlotData(const Json& obj) {
    RequireObject(obj);
    SampleSlotData s;
    s.name = F::Text(obj, "name");
    s.bone = F::Text(obj, "bone");
    s.color = F::Text(obj, "color");
    s.attachment = F::Text(obj, "attachment");
    s.blendMode = F::Text(obj, "blendMode");
    return s;
}

// Two levels of objects are walked, slot name and then attachment name. The skin's own name is
// read first because the error texts below include it.
SampleSkinData SampleJSONLoader::LoadSampleSkinData(const Json& obj) {
    RequireObject(obj);
    SampleSkinData s;
    s.name = F::Text(obj, "name");
    const Json* attachments = F::Object(obj, "attachments");
    if (attachments == nullptr) {
        throw DataError("skin \"" + s.name + "\": no \"attachments\" object");
    }
    for (const auto& item_slotName : attachments->items()) {
        const std::string& slotName = item_slotName.key();
        const Json& entries = item_slotName.value();
        InContext("skin \"" + s.name + "\", slot \"" + slotName + "\"", [&] {
            RequireObject(entries);
            // A slot with an empty object still gets its entry, so a later lookup finds an empty
            // map and not a missing slot.
            auto& map = s.attachments[slotName];
            for (const auto& item_attachmentName : entries.items()) {
                const std::string& attachmentName = item_attachmentName.key();
                const Json& attachment = item_attachmentName.value();
                map.Set(attachmentName, InContext("attachment \"" + attachmentName + "\"", [&] {
                            // The const shared record is what allows several skins to point at one
                            // attachment.
                            return std::make_shared<const SampleSkinAttachmentData>(
                                LoadSampleSkinAttachmentData(attachment));
                        }));
            }
            return 0;
        });
    }
    return s;
}

// A missing width or height becomes 0, while position, rotation, hull and vertexCount stay
// optional. Rotation is read as a whole number here, unlike the float rotation of a bone.
SampleSkinAttachmentData SampleJSONLoader::LoadSampleSkinAttachmentData(const Json& obj) {
    RequireObject(obj);
    SampleSkinAttachmentData a;
    a.type = F::Text(obj, "type");
    a.path = F::Text(obj, "path");
    a.width = GetNullableInt(obj, "width").value_or(0);
    a.height = GetNullableInt(obj, "height").value_or(0);
    a.end = F::Text(obj, "end");
    a.x = GetNullableFloat(obj, "x");
    a.y = GetNullableFloat(obj, "y");
    a.rotation = GetNullableInt(obj, "rotation");
    // The four lists stay null when their key is missing. For weighted meshes the vertices hold
    // counts and bone indices among the coordinates, all as floats, and the mixer renumbers those
    // indices later.
    a.uvs = SharedList<float>(obj, "uvs", false);
    a.vertices = SharedList<float>(obj, "vertices", false);
    a.triangles = SharedList<int32_t>(obj, "triangles", true);
    a.edges = SharedList<int32_t>(obj, "edges", true);
    a.hull = GetNullableInt(obj, "hull");
    a.vertexCount = GetNullableInt(obj, "vertexCount");
    return a;
}

SampleIkData SampleJSONLoader::LoadSampleIkData(const Json& obj) {
    RequireObject(obj);
    SampleIkData ik;
    ik.name = F::Text(obj, "name");
    ik.target = F::Text(obj, "target");
    const Json* bones = F::Array(obj, "bones");
    // No "bones" key leaves the list unset; an empty array leaves a list that is set but has no
    // names.
    if (bones == nullptr) {
        ik.bones.reset();
    } else {
        ik.bones = ReadTexts(*bones, "bones");
    }
    ik.order = GetNullableInt(obj, "order");
    return ik;
}

SampleEventValueData SampleJSONLoader::LoadSampleEventValueData(const Json& obj) {
    RequireObject(obj);
    return SampleEventValueData{F::Text(obj, "name")};
}

AnimationHeader SampleJSONLoader::LoadAnimationHeader(const Json& obj) {
    RequireObject(obj);
    AnimationHeader h;
    h.name = F::Text(obj, "name");
    h.defaultKey = F::Text(obj, "defaultKey");
    // Without the key, crcKeys keeps the value it was constructed with.
    if (const Json* keys = F::Array(obj, "crcKeys")) {
        h.crcKeys = ReadTexts(*keys, "crcKeys");
    }
    return h;
}

SampleAnimationData SampleJSONLoader::LoadSampleAnimationData(const Json& obj) {
    RequireObject(obj);
    SampleAnimationData a;
    if (const Json* slots = F::Object(obj, "slots")) {
        // Engaged before the loop, so "slots": {} yields an empty map while a missing key leaves
        // the optional unset. The bones below follow the same rule.
        a.slots.emplace();
        for (const auto& item_slotName : slots->items()) {
            const std::string& slotName = item_slotName.key();
            const Json& timelines = item_slotName.value();
            a.slots->Set(slotName, InContext("slots \"" + slotName + "\"", [&] {
                             return std::make_shared<const SampleAnimationSlotData>(
                                 LoadSampleAnimationSlotData(timelines));
                         }));
        }
    }
    if (const Json* bones = F::Object(obj, "bones")) {
        a.bones.emplace();
        for (const auto& item_boneName : bones->items()) {
            const std::string& boneName = item_boneName.key();
            const Json& timelines = item_boneName.value();
            a.bones->Set(boneName, InContext("bones \"" + boneName + "\"", [&] {
                             return std::make_shared<const SampleAnimationBoneData>(
                                 LoadSampleAnimationBoneData(timelines));
                         }));
        }
    }
    // Both stay unset when their key is missing, as ReadList returns nullopt then.
    a.drawOrder = ReadList<SampleAnimationDrawOrderData>(obj, "drawOrder", LoadSampleAnimationDrawOrderData);
    a.events = ReadList<SampleAnimationEventData>(obj, "events", LoadSampleAnimationEventData);
    return a;
}

SampleAnimationSlotData SampleJSONLoader::LoadSampleAnimationSlotData(const Json& obj) {
    RequireObject(obj);
    SampleAnimationSlotData s;
    s.attachment =
        ReadList<SampleAnimationSlotAttachmentData>(obj, "attachment", LoadSampleAnimationSlotAttachmentData);
    s.color = ReadList<SampleAnimationSlotColorData>(obj, "color", LoadSampleAnimationSlotColorData);
    return s;
}

// Translate, scale and shear share one keyframe type and one loader. That loader is not told which
// timeline it serves, so x and y stay optional: a neutral scale is 1 but a neutral translation is
// 0.
SampleAnimationBoneData SampleJSONLoader::LoadSampleAnimationBoneData(const Json& obj) {
    RequireObject(obj);
    SampleAnimationBoneData b;
    b.rotate = ReadList<SampleAnimationBoneRotateData>(obj, "rotate", LoadSampleAnimationBoneRotateData);
    b.translate =
        ReadList<SampleAnimationBoneTransformData>(obj, "translate", LoadSampleAnimationBoneTransformData);
    b.scale = ReadList<SampleAnimationBoneTransformData>(obj, "scale", LoadSampleAnimationBoneTransformData);
    b.shear = ReadList<SampleAnimationBoneTransformData>(obj, "shear", LoadSampleAnimationBoneTransformData);
    return b;
}

// Fills the part that keyframe types have in common and makes the object check for them, so a
// keyframe loader must call it before reading its own keys. Only curve goes through AnyAsText.
void SampleJSONLoader::ReadSampleBaseAnimationTimeData(const Json& obj, SampleBaseAnimationTimeData& data) {
    RequireObject(obj);
    data.time = GetNullableFloat(obj, "time");
    data.curve = F::AnyAsText(obj, "curve");
    data.c2 = GetNullableFloat(obj, "c2");
    data.c3 = GetNullableFloat(obj, "c3");
    data.c4 = GetNullableFloat(obj, "c4");
}

SampleAnimationSlotAttachmentData SampleJSONLoader::LoadSampleAnimationSlotAttachmentData(const Json& obj) {
    SampleAnimationSlotAttachmentData k;
    ReadSampleBaseAnimationTimeData(obj, k);
    k.name = F::Text(obj, "name");
    return k;
}

SampleAnimationSlotColorData SampleJSONLoader::LoadSampleAnimationSlotColorData(const Json& obj) {
    SampleAnimationSlotColorData k;
    ReadSampleBaseAnimationTimeData(obj, k);
    k.color = F::Text(obj, "color");
    return k;
}

SampleAnimationBoneRotateData SampleJSONLoader::LoadSampleAnimationBoneRotateData(const Json& obj) {
    SampleAnimationBoneRotateData k;
    ReadSampleBaseAnimationTimeData(obj, k);
    k.angle = GetNullableFloat(obj, "angle");
    return k;
}

SampleAnimationBoneTransformData SampleJSONLoader::LoadSampleAnimationBoneTransformData(const Json& obj) {
    SampleAnimationBoneTransformData k;
    ReadSampleBaseAnimationTimeData(obj, k);
    k.x = GetNullableFloat(obj, "x");
    k.y = GetNullableFloat(obj, "y");
    return k;
}

// A missing time becomes 0, and offsets is always set on return: with no "offsets" key it is an
// empty list, so users of the record need not test it.
SampleAnimationDrawOrderData SampleJSONLoader::LoadSampleAnimationDrawOrderData(const Json& obj) {
    RequireObject(obj);
    SampleAnimationDrawOrderData d;
    d.time = GetNullableFloat(obj, "time").value_or(0.0F);
    d.offsets =
        ReadList<SampleAnimationdrawOrderOffsetData>(obj, "offsets", LoadSampleAnimationdrawOrderOffsetData);
    if (!d.offsets) {
        d.offsets.emplace();
    }
    return d;
}

SampleAnimationdrawOrderOffsetData SampleJSONLoader::LoadSampleAnimationdrawOrderOffsetData(const Json& obj) {
    RequireObject(obj);
    // The braces fill the record by position, slot name first and offset second, so reordering the
    // record's fields would break this line.
    return SampleAnimationdrawOrderOffsetData{F::Text(obj, "slot"),
                                              GetNullableInt(obj, "offset").value_or(0)};
}

SampleAnimationEventData SampleJSONLoader::LoadSampleAnimationEventData(const Json& obj) {
    RequireObject(obj);
    // Braced values are evaluated left to right, so a bad time is reported before a bad name.
    return SampleAnimationEventData{GetNullableFloat(obj, "time").value_or(0.0F), F::Text(obj, "name")};
}

}  // namespace creature::VorpelCore::VorpelMixer
