// An extractor with the few steps that most tests take with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_impl.h"
#include "support/signals.h"

namespace axtr {

constexpr std::uint32_t kSurround51Layout = 7;

// The expectations here are non-fatal: a step that fails is reported against the running test and
// the later steps still run. Containers are opened first, then the audio goes through run(), then
// bytes() reads a container, as extract() does.
struct Extractor {
    std::uint64_t open(int containerId, std::initializer_list<int> featureIds) {
        std::uint64_t handle = 0;
        EXPECT_EQ(impl.createContainer(containerId, handle), EAXtrResult::success);
        for (const int featureId : featureIds) {
            EXPECT_EQ(impl.attachFeature(featureId, handle), EAXtrResult::success) << featureId;
        }
        return handle;
    }

    // All audio is 16-bit at 44.1 kHz.
    EAXtrResult begin(std::uint32_t layout = kMonoLayout) {
        // The status is returned unchecked, so a test can also expect a refusal; run() is the
        // variant that insists on success.
        return impl.beginAudio(test::kCdRate, layout, kSigned16Samples);
    }

    EAXtrResult write(const test::Bytes& pcm) {
        // The count is in bytes, not samples: one second of mono is 88,200.
        return impl.writeAudio(pcm.data(), static_cast<std::int32_t>(pcm.size()), 0);
    }

    void run(const test::Bytes& pcm, std::uint32_t layout = kMonoLayout) {
        EXPECT_EQ(begin(layout), EAXtrResult::success);
        EXPECT_EQ(write(pcm), EAXtrResult::success);
        EXPECT_EQ(impl.endAudio(), EAXtrResult::success);
    }

    // Copies the container out, which lets extract() return the result after its local extractor
    // is gone.
    test::Bytes bytes(std::uint64_t handle) const {
        const auto* data = static_cast<const std::uint8_t*>(impl.getContainerData(handle));
        return {data, data + impl.getContainerSize(handle)};
    }

    CAXtrImpl impl;
};

// The container of a stream that nothing disturbs.
inline test::Bytes extract(int containerId, std::initializer_list<int> featureIds,
                           const test::Bytes& pcm, std::uint32_t layout = kMonoLayout) {
    Extractor extractor;
    const std::uint64_t handle = extractor.open(containerId, featureIds);
    extractor.run(pcm, layout);
    return extractor.bytes(handle);
}

}  // namespace axtr
