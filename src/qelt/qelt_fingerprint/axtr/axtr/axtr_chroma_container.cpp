/*
 * Collects chunks of chroma frames and turns them into one block of bytes, a 64-byte header
 * followed by the values. The parameters come first, since they fix the width that each added row
 * must have. Serializing counts the frames of all chunks, checks the total size, and then writes
 * the header and the values regrouped by bin. The chunks are kept, so more can be added and the
 * block made again.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_chroma_container.h"

#include <array>
#include <cstring>
#include <span>
#include <utility>

namespace axtr {
namespace {

constexpr std::size_t kValueBytes = sizeof(std::int16_t);

// Written as it lies in memory.
struct Head {
    std::array<char, 4> magic{'C', 'H', 'R', ' '};
    std::array<char, 4> version{'1', '.', '2', ' '};
    std::uint32_t totalBytes;
    float sampleRate;
    float durationSeconds;
    std::uint32_t hop;
    std::uint32_t frameLength;
    std::uint32_t usePowerSpectrum;
    std::uint32_t normalizeChroma;
    std::uint32_t reservedFlag;
    std::uint32_t chromaDim;
    std::array<std::uint32_t, 3> fixed{1, 4, 0};
    std::uint32_t frames;
    std::uint32_t dataBytes;
};
// Catches padding or an added field, but not two fields of equal size that change places.
static_assert(sizeof(Head) == 64);

float durationSeconds(const ChromaParameters& parameters, std::uint32_t frames) {
    // Without this, frames - 1 would wrap around.
    if (frames == 0) {
        return 0;
    }
    // Frames overlap, so each one after the first adds only a hop. 10 frames with a hop of 1024
    // and a length of 2048 span 9 * 1024 + 2048 = 11264 samples, or 0.704 s at 16000 Hz.
    const std::uint32_t samples = (frames - 1) * parameters.hop + parameters.frameLength;
    return static_cast<float>(samples) / parameters.sampleRate;
}

Head makeHead(const ChromaParameters& parameters, std::uint32_t frames, std::size_t totalBytes) {
    // The magic, the version and the fixed numbers aren't named here and keep the defaults from
    // Head.
    return {
        .totalBytes = static_cast<std::uint32_t>(totalBytes),
        .sampleRate = parameters.sampleRate,
        .durationSeconds = durationSeconds(parameters, frames),
        .hop = parameters.hop,
        .frameLength = parameters.frameLength,
        .usePowerSpectrum = parameters.usePowerSpectrum,
        .normalizeChroma = parameters.normalizeChroma,
        .reservedFlag = parameters.reservedFlag,
        .chromaDim = parameters.chromaDim,
        .frames = frames,
        .dataBytes = static_cast<std::uint32_t>(totalBytes - sizeof(Head)),
    };
}

// The chunks hold frame after frame, and the format holds bin after bin.
void writeTransposed(std::uint8_t* out, std::span<const CFeatureChunk> chunks, std::size_t bins) {
    // Two frames a and b of three bins, a0 a1 a2 b0 b1 b2, come out as a0 b0 a1 b1 a2 b2. Each bin
    // runs through all chunks in the order they were added, so the chunk borders leave no trace.
    // The output must have room for every value, which serialize() provides.
    for (std::size_t bin = 0; bin < bins; ++bin) {
        for (const CFeatureChunk& chunk : chunks) {
            for (std::size_t row = 0; row < chunk.getRows(); ++row) {
                std::memcpy(out, &chunk.getData()[(row * bins + bin) * kValueBytes], kValueBytes);
                out += kValueBytes;
            }
        }
    }
}

}  // namespace

EAXtrResult CChromaContainer::setParams(const ChromaParameters& parameters) {
    if (parameters_) {
        return EAXtrResult::alreadyPresent;
    }
    parameters_ = parameters;
    return EAXtrResult::success;
}

EAXtrResult CChromaContainer::addChunk(const void* data, std::size_t bytesPerRow,
                                       std::size_t rows) {
    if (!parameters_) {
        return EAXtrResult::wrongState;
    }
    // With 12 values per frame a row must have 24 bytes. writeTransposed() computes its offsets
    // from this width.
    if (bytesPerRow != kValueBytes * parameters_->chromaDim) {
        return EAXtrResult::unknownId;
    }
    chunks_.emplace_back(data, bytesPerRow, rows);
    return EAXtrResult::success;
}

EAXtrResult CChromaContainer::serialize() {
    if (!parameters_) {
        return EAXtrResult::wrongState;
    }
    // Drops the earlier result first, so that a size that is refused below leaves no data instead
    // of old data.
    data_.clear();
    std::size_t frames = 0;
    for (const CFeatureChunk& chunk : chunks_) {
        frames += chunk.getRows();
    }
    // 100 frames of 12 values take 64 + 2 * 12 * 100 = 2464 bytes, of which the header records
    // 2400 as data.
    const std::size_t totalBytes = sizeof(Head) + kValueBytes * parameters_->chromaDim * frames;
    // Has to precede makeHead(), which cuts the sizes to 32 bits.
    if (!std::in_range<std::uint32_t>(totalBytes)) {
        return EAXtrResult::unknownId;
    }

    data_.resize(totalBytes);
    const Head head = makeHead(*parameters_, static_cast<std::uint32_t>(frames), totalBytes);
    std::memcpy(data_.data(), &head, sizeof head);
    writeTransposed(data_.data() + sizeof head, chunks_, parameters_->chromaDim);
    return EAXtrResult::success;
}

}  // namespace axtr
