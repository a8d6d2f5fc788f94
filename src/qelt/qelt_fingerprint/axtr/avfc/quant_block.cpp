/*
 * Builds quantiser modules from a stored block or from a feature id. A block passes through
 * readQuantBlock, which reads one record header at a time, makes the quantiser and hands it to a
 * callback. One callback collects the quantisers in a module and the other drops them, so building
 * and checking apply the same record checks. The reader has to stay in step throughout, because
 * records differ in length and carry no size of their own.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/quant_block.h"

#include <array>
#include <utility>

namespace avfc {
namespace {

// The four bytes of the length and the two of the record count.
constexpr std::size_t kBlockHeaderBytes = 6;

constexpr std::uint16_t kUnitAndTenthFeatureId = 2;
constexpr std::uint16_t kLogFeatureId = 3;

struct RecordHeader {
    QuantizerKind kind;
    float min;
    float max;
    std::uint16_t cols;
    std::uint16_t levels;
    bool zeroFlag;
};

// Braced initialisers are evaluated from left to right, so the order of the fields is the order of
// the bytes. Together they take 14 bytes.
RecordHeader readRecordHeader(ByteReader& in) {
    const RecordHeader record{.kind = in.read<QuantizerKind>(),
                              .min = in.read<float>(),
                              .max = in.read<float>(),
                              .cols = in.read<std::uint16_t>(),
                              .levels = in.read<std::uint16_t>(),
                              .zeroFlag = in.read<std::uint8_t>() != 0};
    // An individual record counts thresholds, and 255 of them already make 256 levels. The limit
    // also keeps the count within the array that readQuantizer fills. A count of 0 passes here and
    // is refused by the quantiser's constructor.
    if (record.levels > (record.kind == QuantizerKind::individual ? kMaxLevels - 1 : kMaxLevels)) {
        throwFormatError();
    }
    return record;
}

std::unique_ptr<CQuant> readQuantizer(const RecordHeader& record, ByteReader& in) {
    const auto [kind, min, max, cols, levels, zeroFlag] = record;
    switch (kind) {
        case QuantizerKind::uniform: return makeUniformQuantizer(min, max, levels, zeroFlag);
        case QuantizerKind::log: return makeLogQuantizer(min, max, levels, zeroFlag);
        case QuantizerKind::sin: return makeSinQuantizer(min, max, levels, zeroFlag);
        case QuantizerKind::polynomial: {
            // Named variables fix the order of the two reads, which function arguments would leave
            // open.
            const auto risingAt0 = in.read<float>();
            const auto risingAt1 = in.read<float>();
            return makePolynomialQuantizer(min, max, levels, zeroFlag, risingAt0, risingAt1);
        }
        case QuantizerKind::individual: {
            std::array<float, kMaxLevels> storage{};
            const auto thresholds = std::span(storage).first(levels);
            for (float& threshold : thresholds) {
                threshold = in.read<float>();
            }
            // The quantiser copies the thresholds, so the local array may go. The zero flag has no
            // effect on this kind.
            return makeIndividualQuantizer(thresholds, min, max);
        }
    }
    throw FeatureObjException("unknown type of quantizer found");
}

// Hands each quantiser of the block to `take` with its column count, one at a time, so that a block
// of many costs no more than one of them.
template <typename Take>
void readQuantBlock(std::span<const std::uint8_t> block, Take take) {
    ByteReader in(block);
    const auto length = in.read<std::uint32_t>();
    for (auto records = in.read<std::uint16_t>(); records > 0; --records) {
        const RecordHeader record = readRecordHeader(in);
        take(catchingQuantizerFailures([&] { return readQuantizer(record, in); }), record.cols);
    }
    // The length counts its own four bytes, so one uniform record makes a block of 6 + 14 = 20. By
    // now `take` has received all the quantisers, so what it built must be dropped when this
    // throws.
    if (length != block.size() || !in.rest().empty()) {
        throwFormatError();
    }
}

}  // namespace

std::span<const std::uint8_t> takeQuantBlock(ByteReader& in) {
    // Reads the length through a copy, so that the span taken below still begins with it, as
    // readQuantBlock expects.
    const auto length = ByteReader(in).read<std::uint32_t>();
    if (length < kBlockHeaderBytes) {
        throwFormatError();
    }
    return in.take(length);
}

QuantModulePtr quantizersFromBlock(std::span<const std::uint8_t> block, std::uint32_t cols) {
    auto quantizers = std::make_unique<CQuantModule<float>>(cols);
    readQuantBlock(block, [&](std::unique_ptr<CQuant> quantizer, std::uint16_t quantizerCols) {
        if (quantizerCols != 0) {
            quantizers->addQuantizer(std::move(quantizer), quantizerCols);
        }
    });
    return quantizers;
}

void checkQuantBlock(std::span<const std::uint8_t> block) {
    readQuantBlock(block, [](std::unique_ptr<CQuant>, std::uint16_t) {});
}

QuantModulePtr quantizersFromId(std::uint16_t id, std::uint32_t cols, bool zeroFlag) {
    QuantModulePtr quantizers;
    if (id == kUnitAndTenthFeatureId && cols >= 2) {
        quantizers = std::make_unique<CQuantModule<float>>(cols);
        // An odd column count leaves the last column uncovered: 5 columns give 2 to each
        // quantiser, and quantizeRow sets the fifth to 0.
        quantizers->addQuantizer(makeUnitQuantizer(zeroFlag), cols / 2);
        quantizers->addQuantizer(makeTenthQuantizer(zeroFlag), cols / 2);
    } else if (id == kLogFeatureId && cols >= 1) {
        quantizers = std::make_unique<CQuantModule<float>>(cols);
        quantizers->addQuantizer(makeDefaultLogQuantizer(zeroFlag), cols);
    }
    return quantizers;
}

}  // namespace avfc
