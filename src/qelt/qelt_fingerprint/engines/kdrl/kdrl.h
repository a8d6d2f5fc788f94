// What the "Lumo12Tones" adapter needs of its engine. The engine is not part of this module: to put
// one in place, link it instead of kdrl_stand_by.cpp.
#pragma once

#include <cstdint>

namespace zpsdk::kdrl {

enum class Status : std::int32_t {
    ok = 0,
    failed = 1,
    invalidArgument = 2,
    notInitialized = 3,
    outOfMemory = 4,
    unsupported = 5,
};

struct Engine;

struct Configuration {
    Engine* engine;  // filled by kdrl_create
    std::uint32_t channels;
    std::uint32_t sampleRate;
    std::uint32_t bitsPerSample;  // 8 or 16
    std::uint32_t reserved;       // 0
};

// "KDRLModule" for an engine that works.
const char* kdrl_module_name();
std::int32_t kdrl_version_major();
std::int32_t kdrl_version_minor();

Status kdrl_create(Configuration* configuration);
Status kdrl_destroy(Engine* engine);
Status kdrl_reset(Engine* engine);

// No data and a size of 0 finish the stream.
Status kdrl_process(Engine* engine, const void* data, std::uint32_t size);

// The bytes of the finished result, 0 when there is none.
std::uint32_t kdrl_result_size(Engine* engine);
Status kdrl_get_result(Engine* engine, void* buffer, std::uint32_t size);

}  // namespace zpsdk::kdrl
