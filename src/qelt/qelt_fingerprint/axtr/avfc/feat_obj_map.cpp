/*
 * Creates feature objects from a type tag and stores them under their own names. The map owns what
 * is added, and lookups return plain pointers into it.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/feat_obj_map.h"

#include <cstdint>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/feature_object.h"

namespace {

// Tries one type per call and recurses on the rest, requiring the whole tag to match. The branch
// must be constexpr, because a call with no types left wouldn't compile.
template <typename T, typename... Others>
std::unique_ptr<CFeatureObjectBase> createByTag(std::string_view typeName) {
    if (typeName == avfc::kTypeTag<T>) {
        return std::make_unique<CFeatureObject<T>>();
    }
    if constexpr (sizeof...(Others) != 0) {
        return createByTag<Others...>(typeName);
    } else {
        throw FeatureObjException("unsupported feature object type");
    }
}

}  // namespace

std::unique_ptr<CFeatureObjectBase> CFeatObjMap::createFeatureObject(
    std::string_view typeName) const {
    return createByTag<float, std::uint8_t, std::uint32_t, std::int32_t, std::int16_t,
                       std::uint16_t>(typeName);
}

int CFeatObjMap::addFeatureObject(std::unique_ptr<CFeatureObjectBase> object) {
    if (!object) {
        throw FeatureObjException("feature object is invalid");
    }
    // Moving the pointer leaves the object where it is, so the name stays valid while the map
    // copies it as the key.
    const std::string& name = object->getName();
    insert_or_assign(name, std::move(object));
    return 0;
}

CFeatureObjectBase* CFeatObjMap::findFeatureObject(const char* name) const {
    // Null is caught first because the lookup would read it as text.
    const auto entry = name == nullptr ? end() : find(name);
    return entry == end() ? nullptr : entry->second.get();
}
