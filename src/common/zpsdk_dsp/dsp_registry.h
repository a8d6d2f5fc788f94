// An algorithm's three identities: its name, its public id and the framework's internal id.
#pragma once

#include <cstdint>

#include "qelt/qelt_result.h"

namespace zpsdk {

// The registry lives from the module's start-up to its shutdown.
ResultCode dsp_registry_build();
void dsp_registry_free();

// In any case. The soft "not found" for an unknown name.
ResultCode dsp_registry_lookup(const char* name, std::uint32_t* outPublicId);

// Each gives 0 for an id that has no counterpart.
std::uint32_t pcmInternalId(std::uint32_t publicId);
std::uint32_t frameInternalId(std::uint32_t publicId);
std::uint32_t publicIdOf(std::uint32_t internalId);

}  // namespace zpsdk
