#include "qelt/qelt_stringmap.h"

#include "qelt/qelt_string.h"

namespace zpsdk {

struct StringMap {
    static constexpr std::uint32_t kMagic = 0x1abcdef2;

    std::uint32_t magic = kMagic;
    HashTablePtr table;
    bool copyValues = true;
};

namespace {

constexpr LogSource kSource{"qelt_stringmap", Package::containers};

}  // namespace

ResultCode qelt_stringmap_create(StringMap** out, std::uint32_t flags) {
    return containers::create(kSource, out, [&](StringMap& map) {
        map.copyValues = (flags & kStringMapBorrowValues) == 0;
        requireOk(qelt_hashtable_create(OutPtr(map.table), flags, nullptr));
    });
}

ResultCode qelt_stringmap_delete(StringMap* map) {
    return containers::destroy(kSource, map, Reason::wrongHandle);
}

ResultCode qelt_stringmap_insert(StringMap* map, const char* key, const char* value) {
    return catchingFailures(kSource, [&] {
        requireHandle(map, Package::containers);
        return qelt_hashtable_insert(map->table.get(), key, value, qelt_string_size(value),
                                     map->copyValues);
    });
}

ResultCode qelt_stringmap_remove(StringMap* map, const char* key) {
    return catchingFailures(kSource, [&] {
        requireHandle(map, Package::containers);
        return qelt_hashtable_remove(map->table.get(), key);
    });
}

ResultCode qelt_stringmap_lookup(StringMap* map, const char* key, std::uint32_t index,
                                 const char** outValue) {
    return catchingFailures(kSource, [&] {
        requireHandle(map, Package::containers);
        const void* data = nullptr;
        std::uint64_t size = 0;
        const ResultCode found = qelt_hashtable_lookup(map->table.get(), key, index, &data, &size);
        if (found == kOk) {
            // A borrowed value may have been overwritten since it was inserted.
            const auto* text = static_cast<const char*>(data);
            require(text == nullptr || text[size - 1] == '\0', kSource.error(Reason::notAString));
            setOptional(outValue, text);
        }
        return found;
    });
}

}  // namespace zpsdk
