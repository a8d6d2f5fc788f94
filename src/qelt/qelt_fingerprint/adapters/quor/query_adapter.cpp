/*
 * Turns PCM into query blocks of a fixed length, which the engine hands back through a callback
 * during a write. The callback codes a block, or leaves a half block raw, and emit gives it its
 * time and passes it to the session. The engine doesn't see a failed emit, so its code waits in
 * the state until writePcm returns it. The records differ in block length and weak bits, and the
 * one with half blocks joins them in pairs before its document is written.
 */
#include "qelt/qelt_fingerprint/adapters/quor/query_adapter.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/adapters/quor/family.h"
#include "qelt/qelt_fingerprint/adapters/quor/pair_join.h"
#include "qelt/qelt_fingerprint/engines/quor/query.h"
#include "qelt/qelt_fingerprint/session/document.h"

namespace zpsdk {
namespace {

using namespace quor;

// Keeps the engine's mode, the block's time and the text for the document together, as the three
// have to agree.
struct BlockLength {
    BlockMode mode;
    std::uint64_t durationUs;  // of all its hops, rounded down
    const char* secondsInDocument;
    bool joinedInPairs = false;
};

// Each length is twice the one before: 2 * 1,486,077 = 2,972,154 and 2 * 2,972,154 = 5,944,308.
// Half blocks already say "3", because the document holds them joined.
constexpr BlockLength kHalfBlocks{BlockMode::ms1500, 1'486'077, "3", true};
constexpr BlockLength kPlainBlocks{BlockMode::ms3000, 2'972'154, "3"};
constexpr BlockLength kLongBlocks{BlockMode::ms6000, 5'944'308, "6"};

struct QuorQueryAdapterState : AdapterState {
    static constexpr std::uint32_t kMagic = 0x51554f52;  // "ROUQ"
    static constexpr LogSource kSource = kOrvaneSource;

    QueryPtr context;
    BlockLength length{};
    ResultCode lostBlock = kOk;  // why, during the current write

    // Since the start or the last discontinuity.
    std::uint32_t blocksEmitted = 0;
    // Zero means that the start time is still to be taken from a write.
    std::uint64_t bytesWritten = 0;
    std::uint64_t startUs = 0;
};
using State = QuorQueryAdapterState;

// A block that is lost still takes up its time.
void emit(FingerprintSession* session, State& state, ByteSpan data) {
    const std::uint64_t durationUs = state.length.durationUs;
    // Times follow from the index and not from the timestamps of later writes. With a start of
    // 1,000,000 us and 3 s blocks, index 2 begins at 1,000,000 + 2 * 2,972,154 = 6,944,308 us.
    // Index 0 carries the first flag, by which the pair join tells runs apart.
    const std::uint32_t index = state.blocksEmitted++;
    const ResultCode code = fingerprint_emit_block(
        session, data, {durationUs, state.startUs + index * durationUs, index == 0});
    // Stored and not thrown, since the callback drops the result of its withState. If one write
    // loses several blocks, the code of the last one stays.
    if (code != kOk) {
        state.lostBlock = code;
    }
}

// Runs inside quor_query_write, so withState is entered a second time for the session that
// writePcm already holds. The user data is the session pointer given in create, which has to stay
// valid as long as the engine can call back.
void alg2_quor_block_callback(const QuorQueryBlock& block, void* userData) {
    auto* session = static_cast<FingerprintSession*>(userData);
    withState<State>(session, [&](State& state) {
        // Half blocks go out as the plain struct, because the pair join copies that struct back
        // out of the bytes and codes only the joined block.
        if (state.length.joinedInPairs) {
            emit(session, state, bytesOf(std::span(&block, 1)));
            return;
        }
        CodedQueryBlock coded;
        require(quor_query_compress_block(coded, block) == 0, kInvalidState);
        emit(session, state, coded.bytes());
    });
}

// The length is a reference parameter, which needs an object with static storage; each pair of
// arguments yields its own plain function for the create slot.
template <const BlockLength& kLength, std::uint32_t kWeakBits>
ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    const QuorQueryConfig config{
        .block_mode = kLength.mode,
        .quality = kWeakBits,
        .silence_fill = SilenceFill::noiseAndEmptyMask,
        .sample_rate = audio.sampleRate,
        .sample_format = codingOf(audio.sampleFormat),
        .channels = audio.channels,
        .block_callback = alg2_quor_block_callback,
        .user_data = session,
    };
    // The state comes first, so that the destroy after a refusal finds one and logs nothing more.
    if (const ResultCode code = createState<State>(session, makeHost<State>); code != kOk) {
        return code;
    }
    return withState<State>(session, [&](State& state) {
        // Copied into the state because the callback, emit and writeHeaderXml are not templates
        // and find the length only there.
        state.length = kLength;
        state.context =
            requireFrontEnd([&] { return quor_query_create(config); }, kInvalidArgument);
    });
}

ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session, [](State& state) {
        quor_query_reset(*state.context);
        // With the counters at zero, the next block is marked as the first of a run and the next
        // write sets a new start time.
        state.blocksEmitted = 0;
        state.bytesWritten = 0;
        state.startUs = 0;
    });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t timestampUs,
                    bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        // An empty write leaves the count at zero, so the write after it sets the start again.
        if (state.bytesWritten == 0) {
            state.startUs = timestampUs;
        }
        state.bytesWritten += data.size();
        // Has to be cleared before the engine runs and read after it, or an old loss would be
        // reported for this write.
        state.lostBlock = kOk;
        quor_query_write(*state.context, data);
        return state.lostBlock;
    });
}

ResultCode writeJoinedQuery(FingerprintSession* session, BlockList halves, HostText& text) {
    return catchingFailures(State::kSource, [&] {
        // No blocks at all is an invalid argument, while a single half gets the softer
        // kTooFewBlocks from the join.
        require(!halves.empty(), kInvalidArgument);
        HostVector<BlockPtr> joined;
        requireOk(alg2_quor_join_blocks(session, halves, joined));
        // These are borrowed pointers; the joined list owns the blocks and has to outlive the
        // writing of the document.
        HostVector<FingerprintBlock*> blocks(joined.size());
        std::ranges::transform(joined, blocks.begin(), &BlockPtr::get);
        return fingerprint_write_query_xml(session, blocks, text);
    });
}

ResultCode writeBlockXml(const FingerprintBlock* block, XmlPtr& element) {
    return fingerprint_write_fp_block_xml(block, element, sizeof(std::uint32_t));
}

ResultCode writeHeaderXml(FingerprintSession* session, XmlElement& root) {
    return withState<State>(session, [&](State& state) {
        requireOk(qelt_xml_set_value_by_path(&root, "ALGORITHM/BLOCK_LENGTH",
                                             state.length.secondsInDocument));
        requireOk(qelt_xml_set_value_by_path(&root, "ALGORITHM/FORMAT", "COMPRESSED"));
    });
}

// The output slot is chosen at compile time: half blocks pass through the join, while the other
// lengths go straight to the common writer.
template <const BlockLength& kLength, std::uint32_t kWeakBits>
constexpr AlgorithmInterface queryRecord(std::uint32_t id) {
    return familyRecord<State, kOrvaneAnswers>({
        .id = id,
        .kind = AlgorithmKind::query,
        .get_name = [] { return kOrvaneName; },
        .get_version = [] { return kOrvaneVersion; },
        .get_build = [] { return kOrvaneBuild; },
        .create = create<kLength, kWeakBits>,
        .discontinuity = discontinuity,
        .write_pcm = writePcm,
        .end_of_write = slots::nothingToEnd<State>,
        .get_data_info = slots::nullBlockInfo<State::kSource>,
        .build_output = kLength.joinedInPairs ? writeJoinedQuery : fingerprint_write_query_xml,
        .write_block_xml = writeBlockXml,
        .write_header_xml = writeHeaderXml,
    });
}

}  // namespace

// The second argument is the number of weak bits, which falls as the quality in the name rises:
// for 3 s it goes 14, 11, 8, 6, 4. The short form uses 14, like the lowest 3 s one.
constinit const AlgorithmInterface kQuorShortLqAlgorithm = queryRecord<kHalfBlocks, 14>(1);
constinit const AlgorithmInterface kQuorVlqAlgorithm = queryRecord<kPlainBlocks, 14>(2);
constinit const AlgorithmInterface kQuorLqAlgorithm = queryRecord<kPlainBlocks, 11>(3);
constinit const AlgorithmInterface kQuorMqAlgorithm = queryRecord<kPlainBlocks, 8>(4);
constinit const AlgorithmInterface kQuorHqAlgorithm = queryRecord<kPlainBlocks, 6>(5);
constinit const AlgorithmInterface kQuorVhqAlgorithm = queryRecord<kPlainBlocks, 4>(6);
constinit const AlgorithmInterface kQuorLongMqAlgorithm = queryRecord<kLongBlocks, 8>(7);

}  // namespace zpsdk
