// A growable array of pointers that can keep itself sorted.
#pragma once

#include <cstdint>

#include "qelt/qelt_containers.h"

namespace zpsdk {

// With kContainerLocked every operation holds a recursive mutex, the release calls included.
constexpr std::uint32_t kVectorSorted = 0x10;

struct PtrVector;

// Negative, 0 or positive. Without one, and between equals, the addresses decide the order.
using ItemCompare = std::int32_t (*)(const void* a, const void* b);

// Called for every item when the vector is cleared or deleted. May be null.
using ItemRelease = void (*)(void* item);

ResultCode qelt_vector_create(PtrVector** out, std::uint32_t flags, ItemCompare compare,
                              ItemRelease release);
ResultCode qelt_vector_delete(PtrVector* vector);

// After a failure the item is still the caller's.
ResultCode qelt_vector_add(PtrVector* vector, void* item);
ResultCode qelt_vector_clear(PtrVector* vector);

// A null vector counts 0.
ResultCode qelt_vector_count(PtrVector* vector, std::uint32_t* outCount);

// The soft "out of range" past the end.
ResultCode qelt_vector_get_index(PtrVector* vector, std::uint32_t index, void** outItem);

using PtrVectorPtr = Owned<PtrVector, qelt_vector_delete>;

}  // namespace zpsdk
