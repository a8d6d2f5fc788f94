// A table from non-empty texts to one or more byte values, copied or kept by reference.
#pragma once

#include <cstdint>

#include "qelt/qelt_containers.h"

namespace zpsdk {

// With kContainerLocked any number of threads may look up at once, and a value that was handed out
// outlives its replacement, until the table is cleared. Further flags:
constexpr std::uint32_t kHashCaseSensitive = 0x10;
constexpr std::uint32_t kHashRefuseDuplicates = 0x20;
constexpr std::uint32_t kHashSeveralValues = 0x40;
constexpr std::uint32_t kHashNeverRetire = 0x80;  // replaced values are always released at once
constexpr std::uint32_t kHashBorrowKeys = 0x100;  // a key must outlive its entry

struct HashTable;

// Called, outside the lock, for every value with data that leaves the table. May be null.
using ValueRelease = void (*)(const void* data, std::uint64_t size);

ResultCode qelt_hashtable_create(HashTable** out, std::uint32_t flags, ValueRelease release);
ResultCode qelt_hashtable_delete(HashTable* table);

// Releases the values in the order in which their keys were inserted.
ResultCode qelt_hashtable_clear(HashTable* table);

// Data and size are both set or both zero. Unless a flag says otherwise, a key that is present has
// its first value replaced. A failure leaves the table as it was.
ResultCode qelt_hashtable_insert(HashTable* table, const char* key, const void* data,
                                 std::uint64_t size, bool copy);

// The soft "not found" when there is no such key.
ResultCode qelt_hashtable_remove(HashTable* table, const char* key);

// `index` chooses among the key's values. The soft "not found" when there is no such key, value or
// table. The outputs may be null.
ResultCode qelt_hashtable_lookup(HashTable* table, const char* key, std::uint32_t index,
                                 const void** outData, std::uint64_t* outSize);

using HashTablePtr = Owned<HashTable, qelt_hashtable_delete>;

}  // namespace zpsdk
