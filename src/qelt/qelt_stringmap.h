// A map from texts to texts. It takes the flags of the hash table and passes on its results.
#pragma once

#include <cstdint>

#include "qelt/qelt_hashtable.h"

namespace zpsdk {

constexpr std::uint32_t kStringMapBorrowValues = 0x1000;  // a value must outlive its entry

struct StringMap;

ResultCode qelt_stringmap_create(StringMap** out, std::uint32_t flags);
ResultCode qelt_stringmap_delete(StringMap* map);

// The value may be null.
ResultCode qelt_stringmap_insert(StringMap* map, const char* key, const char* value);
ResultCode qelt_stringmap_remove(StringMap* map, const char* key);

// The text belongs to the map. The output may be null.
ResultCode qelt_stringmap_lookup(StringMap* map, const char* key, std::uint32_t index,
                                 const char** outValue);

using StringMapPtr = Owned<StringMap, qelt_stringmap_delete>;

}  // namespace zpsdk
