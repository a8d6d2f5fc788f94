/*
 * Counts what is written and emits a block of 256 zero bytes whenever the count passes a multiple
 * of the pace. The audio itself is never read. PCM is counted in bytes and frames in calls, and
 * both end up in the same counter and the same loop. Each record has its own state type for its
 * magic and log source, and the slots they share are filled in by a template over that type.
 */
#include "qelt/qelt_fingerprint/adapters/pacing/pacing_adapter.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_fingerprint/session/adapter.h"
#include "qelt/qelt_fingerprint/session/document.h"

namespace zpsdk {
namespace {

// Bytes are counted whatever the format, so 16-bit stereo fills a block twice as fast as 16-bit
// mono at the same rate.
constexpr std::uint64_t kBytesPerBlock = 100'000;
constexpr std::uint64_t kFrameWritesPerBlock = 30;
// A stated length, not a measured one: each block claims 3.01 seconds, however much audio went
// into it.
constexpr std::uint64_t kBlockDurationUs = 3'010'000;
constexpr std::array<std::uint8_t, 256> kPlaceholder{};
constexpr std::array kSampleRates{8000U, 11025U, 16000U, 22050U, 24000U, 32000U, 44100U, 48000U};

struct PacingState : AdapterState {
    static constexpr ResultCode kWithoutState = kInvalidArgument;

    std::uint64_t units = 0;  // bytes or frame writes since the start or the last discontinuity
    // Divides the counter in pace, so it must not be zero. createPaced sets it once, to 100,000 or
    // 30.
    std::uint64_t unitsPerBlock = 0;
};

struct TestState : PacingState {
    static constexpr std::uint32_t kMagic = 0x34567890;
    static constexpr LogSource kSource{"ALGXXX_algorithm", Package::fingerprint};
};

struct KelbrandState : PacingState {
    static constexpr std::uint32_t kMagic = 0x56587472;  // "rtXV"
    static constexpr LogSource kSource{"ALG10_algorithm", Package::fingerprint};
};

bool isLinearInteger(SampleFormat format) {
    return format == SampleFormat::unsigned8 || format == SampleFormat::signed16;
}

void pace(FingerprintSession* session, PacingState& state, std::uint64_t units) {
    // From a count of 0, a write of 250,000 bytes at 100,000 a block gives blocks 0 and 1, at 0
    // and 3,010,000 microseconds. The other 50,000 stay counted, so a further 50,000 bring block
    // 2.
    std::uint64_t block = state.units / state.unitsPerBlock;
    // Counted before the blocks go out. If emitting fails, the units stay counted and a later
    // write doesn't try those blocks again.
    state.units += units;
    for (; block < state.units / state.unitsPerBlock; ++block) {
        // The start time follows from the block's number alone. The last value is true for block
        // 0, and therefore again after a discontinuity has set the counter back.
        requireOk(fingerprint_emit_block(session, kPlaceholder,
                                         {kBlockDurationUs, block * kBlockDurationUs, block == 0}));
    }
}

template <typename State>
ResultCode createPaced(FingerprintSession* session, bool acceptable, std::uint64_t unitsPerBlock) {
    return createState<State>(session, [&] {
        // The caller works out whether the format will do, but the refusal happens in here, so
        // that it takes the same way out as any other failure and comes before the allocation.
        require(acceptable, kInvalidArgument);
        auto state = makeHost<State>();
        state->unitsPerBlock = unitsPerBlock;
        return state;
    });
}

ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    // Rate and channel count are checked for PCM only. Frames are judged by sample format and
    // kind.
    const bool acceptable = std::ranges::count(kSampleRates, audio.sampleRate) > 0 &&
                            isLinearInteger(audio.sampleFormat) &&
                            (audio.channels == 1 || audio.channels == 2);
    return createPaced<TestState>(session, acceptable, kBytesPerBlock);
}

template <typename State>
ResultCode createFrames(const FrameFormat& format, FingerprintSession* session) {
    const bool acceptable = isLinearInteger(format.sampleFormat) &&
                            (format.kind == FrameKind::first || format.kind == FrameKind::second);
    return createPaced<State>(session, acceptable, kFrameWritesPerBlock);
}

template <typename State>
ResultCode discontinuity(FingerprintSession* session) {
    // A block that was partly filled is dropped, not emitted, and numbering starts over at 0.
    return withState<State>(session, [](State& state) { state.units = 0; });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& /*complete*/) {
    // Tied to TestState because only that record takes PCM. An empty write adds nothing and emits
    // nothing.
    return withState<TestState>(session, [&](auto& state) { pace(session, state, data.size()); });
}

template <typename State>
ResultCode writeFrames(FingerprintSession* session, const Frames& /*frames*/,
                       std::uint64_t /*timestampUs*/, bool& /*complete*/) {
    // One call counts as one unit, whatever the frames hold, so the 30th call completes block 0.
    return withState<State>(session, [&](State& state) { pace(session, state, 1); });
}

ResultCode writeBlockXml(const FingerprintBlock* block, XmlPtr& element) {
    return fingerprint_write_fp_block_xml(block, element, 1);
}

// Adds nothing to the document but still refuses a bad session.
ResultCode writeTestHeader(FingerprintSession* session, XmlElement& /*root*/) {
    return catchingFailures(TestState::kSource, [&] { requireSession(session); });
}

ResultCode writeKelbrandHeader(FingerprintSession* session, XmlElement& root) {
    return catchingFailures(KelbrandState::kSource, [&] {
        // Checked before the first element is written, so that a bad session leaves the document
        // untouched.
        requireSession(session);
        requireOk(qelt_xml_set_value_by_path(&root, "ALGORITHM/BLOCK_LENGTH", "3"));
        requireOk(qelt_xml_set_value_by_path(&root, "ALGORITHM/FORMAT", "UNCOMPRESSED"));
    });
}

// `own` with the slots that both records share filled in.
template <typename State>
constexpr AlgorithmInterface pacingRecord(AlgorithmInterface own) {
    // These assignments win over whatever `own` brought along, so a record can only choose the
    // slots that are not set here, such as its id, its name and its header.
    own.kind = AlgorithmKind::query;
    own.init = slots::succeed;
    own.shutdown = slots::succeed;
    own.get_version = [] { return "1.0"; };
    own.create_frames = createFrames<State>;
    own.destroy = slots::destroy<State>;
    own.discontinuity = discontinuity<State>;
    own.write_frames = writeFrames<State>;
    own.end_of_write = slots::nothingToEnd<State>;
    own.get_info = slots::nullInfo<State::kSource>;
    own.get_data_info = slots::nullBlockInfo<State::kSource>;
    own.get_block_info = slots::nullBlockInfo<State::kSource>;
    own.build_output = fingerprint_write_query_xml;
    own.write_block_xml = writeBlockXml;
    return own;
}

}  // namespace

constinit const AlgorithmInterface kTestAlgorithm = pacingRecord<TestState>({
    .id = 99,
    .get_name = [] { return "fake"; },
    .create = create,
    .write_pcm = writePcm,
    .write_header_xml = writeTestHeader,
});

constinit const AlgorithmInterface kKelbrandAlgorithm = pacingRecord<KelbrandState>({
    .id = 13,
    .get_name = [] { return "Kelbrand"; },
    .write_header_xml = writeKelbrandHeader,
});

}  // namespace zpsdk
