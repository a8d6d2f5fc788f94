/*
 * Collects the words of one engine and, at finish, reduces them to chained values of 8 or 16 bits.
 * The nano write makes the engine skip hops, so its list holds two words per value; the micro
 * write keeps a word for every hop and leaves the thinning to finish. The context doesn't record
 * its kind, so it needs the create, write and finish calls of one kind throughout.
 */
#include "qelt/qelt_fingerprint/engines/quor/micro.h"

#include <utility>

namespace zpsdk::quor {

struct MicroContext {
    [[nodiscard]] std::uint32_t hopsPerValue() const { return 1U << shift; }

    std::uint32_t shift = 0;
    QuorEnginePtr engine;
    QuorChunkLists lists;
    MicroResult result;
    bool storedAll = true;  // during the current write
};

namespace {

// At shift 1 the step would be 2, and analysing the first two of every two hops would skip
// nothing.
constexpr std::uint32_t kLeastNanoShift = 2;
constexpr std::uint32_t kLeastMicroShift = 1;

// Of the decimated engine's words, every second one is compared with its true neighbour.
constexpr std::size_t kNanoWordsPerValue = 2;

void quor_micro_frame_callback(const QuorEngine& /*engine*/, const SubFingerprint& frame,
                               void* userData) {
    auto& context = *static_cast<MicroContext*>(userData);
    if (!storeWord(context.lists.first, frame.word)) {
        context.storedAll = false;
    }
}

MicroPtr create(const QuorMicroConfig& config, std::uint32_t leastShift) {
    const std::uint32_t shift = config.subsample_shift;
    if (config.silence_fill != SilenceFill::pattern ||
        (shift != leastShift && shift != leastShift + 1)) {
        return nullptr;
    }
    // The context comes before its engine, whose configuration carries the context's address. The
    // audio settings are left to the engine's own check, hence the null test below.
    MicroPtr context(makeHost<MicroContext>().release());
    context->shift = shift;
    const QuorEngineConfig own{
        .block_mode = BlockMode::ms3000,
        .variant = Variant::withoutMask,
        .carried = shift,
        .frame_callback = quor_micro_frame_callback,
        .user_data = context.get(),
        .noise_start = &kNoiseSetB,
    };
    context->engine = quor_engine_create(engineConfigOf(config, own));
    if (context->engine == nullptr) {
        return nullptr;
    }
    quor_chunks_append(context->lists.first);
    return context;
}

// As many of the word's bits as a Value has, evenly spaced from bit 0 on.
template <typename Value>
std::uint32_t spacedBits(std::uint32_t word) {
    // For 8-bit values the spacing is 4, which takes bits 0, 4, 8 and so on to 28; for 16-bit
    // values it is 2. With 8 bits, the word 0x110 has bits 4 and 8 set and gives 6.
    constexpr std::size_t kSpacing = sizeof word / sizeof(Value);
    std::uint32_t value = 0;
    for (std::size_t bit = 0; bit < 8 * sizeof(Value); ++bit) {
        value |= ((word >> (bit * kSpacing)) & 1) << bit;
    }
    return value;
}

template <typename Value>
void finish(MicroContext& context, std::size_t wordsPerValue) {
    const HostVector<std::uint32_t> words = thinOut(context.lists.first, wordsPerValue);
    HostBytes values;
    values.reserve(words.size() * sizeof(Value));
    std::uint32_t previous = 0;
    for (const std::uint32_t word : words) {
        // The chain starts from 0 in each finish, so the first value is plain. With 16 bits, the
        // words 5 and 4 alone would give 3 and 2; chained, they give 3 and 3 ^ 2 = 1.
        const std::uint32_t chained = spacedBits<Value>(word ^ std::exchange(previous, word));
        for (std::size_t byte = 0; byte < sizeof(Value); ++byte) {
            values.push_back(static_cast<std::uint8_t>(chained >> (8 * byte)));
        }
    }
    // Nothing in the result has changed until here, so a failed allocation leaves the earlier one
    // whole.
    context.result.values = std::move(values);
    QuorValuesHeader& header = context.result.header;
    header = {};
    header.firstOffset = QuorValuesHeader::kWords;
    header.firstCount = countWords(context.lists.first);
    header.valueCount = static_cast<std::uint32_t>(words.size());
    header.shift = context.shift;
}

}  // namespace

void quor_micro_destroy(MicroContext* context) {
    deleteHost(context);
}

MicroPtr quor_nano_create(const QuorMicroConfig& config) {
    return create(config, kLeastNanoShift);
}

MicroPtr quor_micro_create(const QuorMicroConfig& config) {
    return create(config, kLeastMicroShift);
}

bool quor_nano_write(MicroContext& context, ByteSpan data) {
    context.storedAll = true;
    quor_engine_write_decimated(*context.engine, data, context.hopsPerValue());
    return context.storedAll;
}

bool quor_micro_write(MicroContext& context, ByteSpan data) {
    context.storedAll = true;
    quor_engine_write(*context.engine, data);
    return context.storedAll;
}

void quor_nano_reset(MicroContext& context) {
    quor_micro_reset(context);
}

void quor_micro_reset(MicroContext& context) {
    quor_engine_reset(*context.engine);
    quor_gen_lists_reset(context.lists);
    context.result = {};
}

void quor_nano_finish(MicroContext& context) {
    finish<std::uint8_t>(context, kNanoWordsPerValue);
}

void quor_micro_finish(MicroContext& context) {
    finish<std::uint16_t>(context, context.hopsPerValue());
}

const MicroResult& quor_micro_get_result(const MicroContext& context) {
    return context.result;
}

}  // namespace zpsdk::quor
