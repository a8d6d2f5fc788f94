#include "qelt/qelt_fingerprint/axtr/avfc/quant_block.h"

#include <array>
#include <utility>

namespace avfc {
namespace {

constexpr std::size_t kBlockHeaderBytes = 6;
constexpr std::size_t kRecordHeaderBytes = 14;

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

RecordHeader readRecordHeader(ByteReader& in) {
    const RecordHeader record{.kind = in.read<QuantizerKind>(),
                              .min = in.read<float>(),
                              .max = in.read<float>(),
                              .cols = in.read<std::uint16_t>(),
                              .levels = in.read<std::uint16_t>(),
                              .zeroFlag = in.read<std::uint8_t>() != 0};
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
            return makeIndividualQuantizer(thresholds, min, max);
        }
    }
    throw FeatureObjException("unknown type of quantizer found");
}

}  // namespace

std::span<const std::uint8_t> takeQuantBlock(ByteReader& in) {
    const auto length = ByteReader(in).read<std::uint32_t>();
    if (length < kBlockHeaderBytes) {
        throwFormatError();
    }
    return in.take(length);
}

QuantModulePtr quantizersFromBlock(std::span<const std::uint8_t> block, std::uint32_t cols) {
    ByteReader in(block);
    const auto length = in.read<std::uint32_t>();
    auto quantizers = std::make_unique<CQuantModule<float>>(cols);
    for (auto records = in.read<std::uint16_t>(); records > 0; --records) {
        const RecordHeader record = readRecordHeader(in);
        quantizers->addQuantizer(readQuantizer(record, in), record.cols);
    }
    if (length != quantBlockSize(*quantizers)) {
        throwFormatError();
    }
    return quantizers;
}

std::size_t quantBlockSize(const CQuantModule<float>& quantizers) {
    std::size_t size = kBlockHeaderBytes;
    for (std::uint32_t i = 0; i < quantizers.quantizerCount(); ++i) {
        size += kRecordHeaderBytes;
        if (quantizers.getQuantizerKind(i) == QuantizerKind::polynomial) {
            size += 2 * sizeof(float);
        } else if (quantizers.getQuantizerKind(i) == QuantizerKind::individual) {
            size += quantizers.quantizer(i).levels() * sizeof(float);
        }
    }
    return size;
}

QuantModulePtr quantizersFromId(std::uint16_t id, std::uint32_t cols, bool zeroFlag) {
    QuantModulePtr quantizers;
    if (id == kUnitAndTenthFeatureId && cols >= 2) {
        quantizers = std::make_unique<CQuantModule<float>>(cols);
        quantizers->addQuantizer(makeUnitQuantizer(zeroFlag), cols / 2);
        quantizers->addQuantizer(makeTenthQuantizer(zeroFlag), cols / 2);
    } else if (id == kLogFeatureId && cols >= 1) {
        quantizers = std::make_unique<CQuantModule<float>>(cols);
        quantizers->addQuantizer(makeDefaultLogQuantizer(zeroFlag), cols);
    }
    return quantizers;
}

}  // namespace avfc
