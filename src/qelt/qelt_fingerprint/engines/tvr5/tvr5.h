// The TVR5 feature extractor: 79 values on timbre, rhythm, harmony and tempo for every 0.743 s.
//
// These are the operations of TVR5Module (tvr5_module.h), for which a null pointer is an invalid
// argument. One thread at a time may use an engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/engines/tvr5/settings.h"
#include "qelt/qelt_fingerprint/engines/tvr5/version.h"

namespace zpsdk::tvr5 {

class TVR5Module;

// Accepts 16 bits in any number of channels, at 11025, 16000, 22050, 24000, 32000, 44100, 48000 or
// 96000 Hz. The sample type is checked by the writes.
Status tvr5_create(TVR5Module** engine, const Tvr5Settings* settings);
Status tvr5_destroy(TVR5Module* engine);

Status tvr5_write(TVR5Module* engine, const std::uint8_t* data, std::size_t size);
Status tvr5_end_of_write(TVR5Module* engine);
Status tvr5_reset(TVR5Module* engine);

// A multiple of 320 bytes, or the number of Status::invalidArgument.
std::size_t tvr5_get_data_size(const TVR5Module* engine);
Status tvr5_get_data(const TVR5Module* engine, std::uint8_t* buffer, std::size_t size);

constexpr const char* tvr5_get_name() {
    return *tvr5_engine_get_name() != '\0' ? "TVR5" : "";
}

constexpr int tvr5_get_version_major() {
    return tvr5_engine_get_version_major();
}

constexpr int tvr5_get_version_minor() {
    return tvr5_engine_get_version_minor();
}

}  // namespace zpsdk::tvr5
