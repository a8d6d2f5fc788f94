// What the adapters of the QUOR family have in common.
#pragma once

#include <array>

#include "qelt/qelt_fingerprint/engines/quor/sample_intake.h"
#include "qelt/qelt_fingerprint/session/adapter.h"

namespace zpsdk::quor {

// The queries, the reference and the generator log and answer as one algorithm.
inline constexpr LogSource kOrvaneSource{"ALG2_algorithm", Package::fingerprint};

constexpr const char* kOrvaneName = "Orvane";
constexpr const char* kOrvaneVersion = "1.1";
constexpr const char* kOrvaneBuild = "2.0";

inline constexpr std::array<InfoAnswer, 6> kOrvaneAnswers{{
    {kNameKey, kOrvaneName},
    {kVersionKey, kOrvaneVersion},
    {kBuildKey, kOrvaneBuild},
    {kMinBlocksKey, "1"},
    {kMaxBlocksKey, "3"},
    {kHopSizeKey, "0"},
}};

// Float samples have no coding, so that no engine can be made for them.
constexpr SampleCoding codingOf(SampleFormat format) {
    switch (format) {
        case SampleFormat::unsigned8: return SampleCoding::unsigned8;
        case SampleFormat::signed16: return SampleCoding::signed16;
        case SampleFormat::aLaw: return SampleCoding::aLaw;
        case SampleFormat::muLaw: return SampleCoding::muLaw;
        default: return SampleCoding::unknown;
    }
}

// The front end that `create` makes. One that refuses the audio is thrown as a Failure with the
// algorithm's own code for it; lack of memory stays lack of memory, so that a caller is not told to
// mend good audio.
template <typename Create>
auto requireFrontEnd(Create create, ResultCode refused) {
    auto context = create();
    require(context != nullptr, refused);
    return context;
}

// `own` with the slots filled in that are alike throughout the family.
template <typename State, const auto& kAnswers>
constexpr AlgorithmInterface familyRecord(AlgorithmInterface own) {
    own.init = slots::succeed;
    own.shutdown = slots::succeed;
    own.destroy = slots::destroy<State>;
    own.get_info = slots::infoFrom<State::kSource, kAnswers>;
    own.get_block_info = slots::noBlockInfo<State::kSource>;
    return own;
}

}  // namespace zpsdk::quor
