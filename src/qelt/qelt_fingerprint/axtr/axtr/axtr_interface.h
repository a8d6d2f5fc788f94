// The feature extractor as its caller sees it: create containers, attach features to them, begin,
// write and end the audio, then read the bytes of each container.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_result.h"

namespace axtr {

// Container ids. The formats are described in docs/formats/.
constexpr int kAvfcContainer = 0;    // any features, as an AUID signature
constexpr int kFexContainer = 1;     // mono envelope, flatness and tempo
constexpr int kChromaContainer = 2;  // one chromagram of signed 16-bit values

// Channel layouts. They go on with 3 LCR, 4 quad, 5 LCRS, 6 5.0, 7 5.1, 8 6.0, 9 6.1, 10 7.0 and
// 11 7.1.
constexpr std::uint32_t kMonoLayout = 1;
constexpr std::uint32_t kStereoLayout = 2;

// Sample formats.
constexpr std::uint32_t kUnsigned8Samples = 1;
constexpr std::uint32_t kSigned16Samples = 2;
constexpr std::uint32_t kFloatSamples = 3;  // NaN and the infinities count as 0

// No operation throws, and none depends on the caller's floating-point mode or locale. One thread
// at a time may use an extractor; different extractors may run in parallel.
class CAXtrInterface {
public:
    virtual ~CAXtrInterface() = default;

    // Handles count up from 1 and are never reused.
    virtual EAXtrResult createContainer(int containerId, std::uint64_t& handle) = 0;

    // The ids are those of axtr_feature_table.cpp. A feature counts from the next beginAudio().
    virtual EAXtrResult attachFeature(int featureId, std::uint64_t handle) = 0;

    // Both may come in mid-stream, and the other features go on. A detached feature stays in its
    // container with the batches of frames that had reached it, which may be none.
    virtual EAXtrResult detachFeature(int featureId, std::uint64_t handle) = 0;
    virtual EAXtrResult destroyContainer(std::uint64_t handle) = 0;

    // Does what resetAudio() does, then starts a stream. It fails unless every attached feature can
    // be computed from this input and is accepted by its container.
    virtual EAXtrResult beginAudio(std::uint32_t sampleRate, std::uint32_t channelLayout,
                                   std::uint32_t sampleFormat) = 0;

    // Takes whole interleaved frames at any address; how the audio is cut changes no result. The
    // timestamp is not used. Any failure but a refused argument abandons the stream, so that no
    // container is ever finished with a gap in it.
    //
    // This and endAudio() give wrongState unless a stream is running.
    virtual EAXtrResult writeAudio(const void* data, std::int32_t byteCount, double timestamp) = 0;

    // Ends the stream and serialises every container.
    virtual EAXtrResult endAudio() = 0;

    // 0 and null until the container has been serialised. It owns the bytes, which hold until the
    // next beginAudio() or resetAudio().
    virtual std::uint64_t getContainerSize(std::uint64_t handle) const = 0;
    virtual const void* getContainerData(std::uint64_t handle) const = 0;

    // Abandons the stream and empties the containers. The features stay attached, and a smoothed
    // tempo histogram remembers its last frame.
    virtual EAXtrResult resetAudio() = 0;
};

}  // namespace axtr
