// Feature objects by name, in the byte order of the names.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/feature_object_base.h"

class CFeatObjMap : public std::map<std::string, std::unique_ptr<CFeatureObjectBase>, std::less<>> {
public:
    virtual ~CFeatObjMap() = default;

    // A new empty object of the element type with this tag. It is not added to the map.
    virtual std::unique_ptr<CFeatureObjectBase> createFeatureObject(
        std::string_view typeName) const;

    // Replaces any object of the same name, and returns 0.
    int addFeatureObject(std::unique_ptr<CFeatureObjectBase> object);

    // Null for a null or unknown name.
    CFeatureObjectBase* findFeatureObject(const char* name) const;

    void deleteAll() { clear(); }
};
