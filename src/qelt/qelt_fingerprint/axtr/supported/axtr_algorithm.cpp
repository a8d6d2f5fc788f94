/*
 * Puts the feature extractor behind the fingerprint algorithm interface, in variants that differ
 * in their names, container and features but share all code. Creating a session builds an
 * extractor with one container, attaches the features and begins the audio. Writes then feed it,
 * and the end of the stream finishes the audio and emits the container's bytes as a single block.
 * A discontinuity replaces the extractor with a new one, so what was gathered before it is lost.
 * Results of the extractor are translated to framework codes on the way out.
 */
#include "qelt/qelt_fingerprint/axtr/supported/axtr_algorithm.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_impl.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"
#include "qelt/qelt_modules.h"

namespace zpsdk {
namespace {

using axtr::EAXtrResult;

// What tells the algorithms apart. The features are attached in the order given.
struct Variant {
    const char* name;
    const char* version;
    const char* build;
    int containerId;
    std::span<const int> monoFeatures;
    std::span<const int> stereoFeatures;
};

constexpr std::array kFexFeatures{44, 45, 46};
constexpr std::array kChromaFeatures{47};
// Not in numerical order: 51 is attached before 50. The stereo list keeps the same order and adds
// 53 at the end.
constexpr std::array kMonoSignatureFeatures{48, 49, 51, 50, 52};
constexpr std::array kStereoSignatureFeatures{48, 49, 51, 50, 52, 53};

constexpr Variant kFex{
    .name = "FEXModule",
    .version = "1.1.0",
    .build = "3.0.0",
    .containerId = axtr::kFexContainer,
    .monoFeatures = kFexFeatures,
    .stereoFeatures = kFexFeatures,
};

constexpr Variant kChroma{
    .name = "Chroma",
    .version = "1.0",
    .build = "3.0",
    .containerId = axtr::kChromaContainer,
    .monoFeatures = kChromaFeatures,
    .stereoFeatures = kChromaFeatures,
};

constexpr Variant kFexSignature{
    .name = "FEXModule",
    .version = "2.0.0",
    .build = "1.0.0",
    .containerId = axtr::kAvfcContainer,
    .monoFeatures = kMonoSignatureFeatures,
    .stereoFeatures = kStereoSignatureFeatures,
};

using ExtractorPtr = Owned<axtr::CAXtrInterface, axtr::CAXtrImpl::release>;

// What one session keeps between calls. The extractor is owned here, and the container lives
// inside it.
struct FeatureAdapterState : WholeStreamState {
    static constexpr std::uint32_t kMagic = 0xa874a874;
    static constexpr LogSource kSource{"axtr_algorithm", Package::fingerprint};

    // There is none after a discontinuity that failed.
    axtr::CAXtrInterface& requireExtractor() const {
        require(extractor != nullptr, kInvalidState);
        return *extractor;
    }

    ExtractorPtr extractor;
    // The handle of the container, valid only with the current extractor. Each beginStream sets it
    // anew.
    std::uint64_t container = 0;
};
using State = FeatureAdapterState;

constexpr std::array kServices{kUtilsService, kTimeService, kHostService, kCompressionService};

// Several results share a code, so the exact cause can't be told from what the caller gets.
ResultCode fex_adapter_code_map(EAXtrResult result) {
    switch (result) {
        case EAXtrResult::success: return kOk;
        case EAXtrResult::unsupportedInput:
        case EAXtrResult::missingChannelDescription:
        case EAXtrResult::featureNotAccepted: return kUnsupported;
        case EAXtrResult::invalidArgument:
        case EAXtrResult::alreadyPresent:
        case EAXtrResult::notPresent:
        case EAXtrResult::nullData:
        case EAXtrResult::invalidSetting:
        case EAXtrResult::unknownHandle: return kInvalidArgument;
        case EAXtrResult::outOfMemory: return kOutOfMemory;
        // Results not named above, including values added to the enum later, count as a failure of
        // the engine.
        default: return kEngineFailed;
    }
}

void requireSuccess(EAXtrResult result) {
    requireOk(fex_adapter_code_map(result));
}

// The extractor numbers its three sample formats as the framework does.
bool isSupported(const AudioFormat& audio) {
    // A size of 0 marks a format that the extractor doesn't know. Mono or stereo at any rate but 0
    // passes, while six channels don't.
    return axtr::sampleSizeOfFormat(static_cast<std::uint32_t>(audio.sampleFormat)) != 0 &&
           (audio.channels == 1 || audio.channels == 2) && audio.sampleRate != 0;
}

// Gives the state an extractor that is ready for audio.
void beginStream(State& state, const Variant& variant, const AudioFormat& audio) {
    // Kept in a local until every step has succeeded. If one fails, the extractor is released on
    // the way out and the state doesn't receive it.
    ExtractorPtr extractor(axtr::CAXtrImpl::create());
    require(extractor != nullptr, kEngineFailed);
    // This comes first, because attaching a feature needs the handle that it fills in.
    requireSuccess(extractor->createContainer(variant.containerId, state.container));

    const bool mono = audio.channels == 1;
    for (const int featureId : mono ? variant.monoFeatures : variant.stereoFeatures) {
        requireSuccess(extractor->attachFeature(featureId, state.container));
    }
    // Comes after the features, so that all of them are in place before the first sample.
    requireSuccess(extractor->beginAudio(audio.sampleRate,
                                         mono ? axtr::kMonoLayout : axtr::kStereoLayout,
                                         static_cast<std::uint32_t>(audio.sampleFormat)));
    state.extractor = std::move(extractor);
}

// The variant is a template argument because the interface takes plain function pointers, which
// can't carry it along. This needs variants with static storage.
template <const Variant& kVariant>
ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    return createState<State>(session, [&] {
        // Checked before anything is built, so an unsupported format costs no extractor.
        require(isSupported(audio), kUnsupported);
        auto state = makeHost<State>();
        state->timer.compute([&] { beginStream(*state, kVariant, audio); });
        return state;
    });
}

// The stream goes on as a new one. Resetting the extractor would not do, since the smoothing would
// blend the old tempo histogram into the new ones.
template <const Variant& kVariant>
ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session, [&](State& state) {
        // Let go before the new one is built. If building fails, later writes then stop with
        // kInvalidState and don't go on with the old stream.
        state.extractor.reset();
        // The format is the one the session was created with, so a discontinuity can't change it.
        beginStream(state, kVariant, session->audio);
    });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t timestampUs,
                    bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        // A session takes writes after its end, though its one block can't change any more.
        if (state.emitted) {
            return;
        }
        axtr::CAXtrInterface& extractor = state.requireExtractor();
        // The extractor's own result comes back through feed, and is turned into a framework code
        // only here.
        requireSuccess(state.feed(data, [&] {
            return extractor.writeAudio(data.data(), static_cast<std::int32_t>(data.size()),
                                        static_cast<double>(timestampUs));
        }));
    });
}

ResultCode endOfWrite(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    // Ends the audio first; its result goes to the second function, which reads the container only
    // after a success.
    const auto finish = [](State& state) { return state.requireExtractor().endAudio(); };
    return endWholeStream<State>(session, finish, [&](State& state, EAXtrResult result) {
        requireSuccess(result);
        axtr::CAXtrInterface& extractor = state.requireExtractor();
        // An empty container emits no block, and the call still succeeds.
        if (const std::uint64_t size = extractor.getContainerSize(state.container); size > 0) {
            // The bytes belong to the extractor, so they are handed on while it is still alive.
            const void* bytes = extractor.getContainerData(state.container);
            emitWholeStream(session, state,
                            ByteSpan(static_cast<const std::uint8_t*>(bytes), size));
        }
    });
}

template <const Variant& kVariant>
constexpr AlgorithmInterface makeRecord(std::uint32_t id) {
    // The lambdas capture nothing and so convert to function pointers. They can still read
    // kVariant, as it is a template argument.
    return {
        .id = id,
        .kind = AlgorithmKind::fingerprint,
        .init = slots::holdServices<kServices>,
        .shutdown = slots::releaseServices<kServices>,
        .get_name = [] { return kVariant.name; },
        .get_version = [] { return kVariant.version; },
        .get_build = [] { return kVariant.build; },
        .create = create<kVariant>,
        .destroy = slots::destroy<State>,
        .discontinuity = discontinuity<kVariant>,
        .write_pcm = writePcm,
        .end_of_write = endOfWrite,
        .get_info = slots::nullInfo<State::kSource>,
        .get_data_info = slots::nullBlockInfo<State::kSource>,
        .get_block_info = slots::noBlockInfo<State::kSource>,
        .build_output = slots::wholeStreamOutput<State>,
    };
}

}  // namespace

// Built at compile time, so that the records are ready before any dynamic initialisation of other
// globals that may use them.
constinit const AlgorithmInterface kFexAlgorithm = makeRecord<kFex>(20);
constinit const AlgorithmInterface kChromaAlgorithm = makeRecord<kChroma>(23);
constinit const AlgorithmInterface kFexSignatureAlgorithm = makeRecord<kFexSignature>(21);

}  // namespace zpsdk
