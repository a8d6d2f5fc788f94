/*
 * Feeds a whole stream of PCM to a small engine and emits the resulting values as one compressed
 * block when the stream ends. Two query algorithms share the slot templates; the state type passed
 * to a template supplies the engine calls, the log source and the subsampling. Create builds the
 * engine context, writes feed it, and the end of the stream finishes it and compresses its values.
 * The block carries a QuorValuesHeader as private data, which writeBlockXml reads back later, so
 * the emitting and the document code have to agree on that layout.
 */
#include "qelt/qelt_fingerprint/adapters/quor/micro_adapter.h"

#include <cstring>

#include "qelt/qelt_compression.h"
#include "qelt/qelt_fingerprint/adapters/quor/family.h"
#include "qelt/qelt_fingerprint/engines/quor/micro.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"

namespace zpsdk {
namespace {

using namespace quor;

// The context is made before create hands the state over, so the slots below dereference it
// without a null check.
struct QuorMicroAdapterState : WholeStreamState {
    MicroPtr context;
};

// The static members are what the slot templates look up by name, so a further variant needs the
// same set. One more in the shift doubles the time between values: 46.4 ms here for 2, against
// 23.2 ms in MicroState for 1.
struct NanoState : QuorMicroAdapterState {
    static constexpr std::uint32_t kMagic = 0x32333323;  // "#332"
    static constexpr LogSource kSource{"ALG12_algorithm", Package::fingerprint};
    static constexpr std::uint32_t kSubsampleShift = 2;
    static constexpr auto kCreate = quor_nano_create;
    static constexpr auto kWrite = quor_nano_write;
    static constexpr auto kReset = quor_nano_reset;
    static constexpr auto kFinish = quor_nano_finish;
};

struct MicroState : QuorMicroAdapterState {
    static constexpr std::uint32_t kMagic = 0x2033020;
    static constexpr LogSource kSource{"ALG11_algorithm", Package::fingerprint};
    static constexpr std::uint32_t kSubsampleShift = 1;
    static constexpr auto kCreate = quor_micro_create;
    static constexpr auto kWrite = quor_micro_write;
    static constexpr auto kReset = quor_micro_reset;
    static constexpr auto kFinish = quor_micro_finish;
};

// Needs a name at namespace scope because familyRecord takes the table as a template argument.
constexpr std::array<InfoAnswer, 0> kNoAnswers{};

template <typename State>
ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    // Only the subsample shift depends on the variant; the quality and the silence pattern are the
    // same for both.
    const QuorMicroConfig config{
        .quality = 8,
        .silence_fill = SilenceFill::pattern,
        .sample_rate = audio.sampleRate,
        .sample_format = codingOf(audio.sampleFormat),
        .channels = audio.channels,
        .subsample_shift = State::kSubsampleShift,
    };
    // An exception from the engine's creation leaves the lambda before the state is returned, so
    // no state without a context comes out of it.
    return createState<State>(session, [&] {
        auto state = makeHost<State>();
        state->context = state->timer.compute(
            [&] { return requireFrontEnd([&] { return State::kCreate(config); }, kUnsupported); });
        return state;
    });
}

// Resets the engine context and touches none of the WholeStreamState fields itself.
template <typename State>
ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session, [](State& state) { State::kReset(*state.context); });
}

template <typename State>
ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& /*complete*/) {
    // The complete flag is left alone, since a stream of this kind lasts until the caller ends it.
    // A false from feed becomes kOutOfMemory.
    return withState<State>(session, [&](State& state) {
        require(state.feed(data, [&] { return State::kWrite(*state.context, data); }),
                kOutOfMemory);
    });
}

// The header goes with the block, since the document gives the number of values.
void emitCompressed(FingerprintSession* session, WholeStreamState& state,
                    const MicroResult& result) {
    // The buffer belongs to this local, and the span passed on below only points into it, so it
    // has to live until emitWholeStream returns.
    CompressedBlock zipped;
    std::uint64_t size = 0;
    requireOk(qelt_compression_compress(kZipCompression, result.values, OutPtr(zipped), &size));
    emitWholeStream(session, state, ByteSpan(zipped.get(), size),
                    copyBytes(bytesOf(std::span(&result.header, 1))));
}

template <typename State>
ResultCode endOfWrite(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    const auto finish = [](State& state) { State::kFinish(*state.context); };
    return endWholeStream<State>(session, finish, [&](State& state) {
        // A stream that gave no values ends without a block, and that is no failure.
        if (const MicroResult& result = quor_micro_get_result(*state.context);
            !result.values.empty()) {
            emitCompressed(session, state, result);
        }
    });
}

// A null key or a bad block is reported as such first; with valid arguments the answer is still
// kUnsupported, and the text stays untouched.
template <typename State>
ResultCode refuseDataInfo(const FingerprintBlock* block, const char* key, HostText& /*text*/) {
    return catchingFailures(State::kSource, [&] {
        require(key != nullptr, kInvalidArgument);
        requireBlock(block);
        return kUnsupported;
    });
}

template <typename State>
ResultCode writeBlockXml(const FingerprintBlock* block, XmlPtr& element) {
    return catchingFailures(State::kSource, [&] {
        requireBlock(block);
        QuorValuesHeader header;
        // The exact size check has to come before the copy, which would otherwise read past a
        // shorter private part. It also turns away blocks whose private data is of another size.
        require(!block->data.empty() && block->privateData.size() == sizeof header,
                kInvalidArgument);
        // Copied out instead of cast, because a byte buffer doesn't promise the alignment of the
        // header.
        std::memcpy(&header, block->privateData.data(), sizeof header);
        element = makeFpBlockElement(block->data, header.valueCount);
    });
}

template <typename State>
ResultCode writeHeaderXml(FingerprintSession* session, XmlElement& root) {
    return withState<State>(session, [&](State& /*state*/) {
        return qelt_xml_set_value_by_path(&root, "ALGORITHM/FORMAT", "XORZIP");
    });
}

// The name comes in as a function pointer, which a lambda without captures converts to, so the
// whole record can be a constant expression.
template <typename State>
constexpr AlgorithmInterface microRecord(std::uint32_t id, const char* (*name)()) {
    return familyRecord<State, kNoAnswers>({
        .id = id,
        .kind = AlgorithmKind::query,
        .get_name = name,
        .get_version = [] { return "1.0"; },
        .get_build = [] { return "1.0"; },
        .create = create<State>,
        .discontinuity = discontinuity<State>,
        .write_pcm = writePcm<State>,
        .end_of_write = endOfWrite<State>,
        .get_data_info = refuseDataInfo<State>,
        .build_output = fingerprint_write_query_xml,
        .write_block_xml = writeBlockXml<State>,
        .write_header_xml = writeHeaderXml<State>,
    });
}

}  // namespace

// Built at compile time, so code that runs during static initialisation can already read the
// record, whatever the order.
constinit const AlgorithmInterface kNanoQuorAlgorithm =
    microRecord<NanoState>(25, [] { return "NanoQUOR-Q"; });

constinit const AlgorithmInterface kMicroQuorAlgorithm =
    microRecord<MicroState>(24, [] { return "MicroQUOR-Q"; });

}  // namespace zpsdk
