// The quantizers themselves, and the rules by which they turn a float into a stored value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer.h"

namespace axtr {

// Each maps the range in its comment onto its type. It rounds toward zero, gives the nearer end for
// a value outside the range, and gives 0 for NaN and for the logarithm of a negative number.
namespace rules {

std::uint8_t linear8(float x);      // 0 to 1
std::uint8_t log8(float x);         // 1e-9 to 0.1
std::uint16_t linear16(float x);    // 0 to 1
std::uint16_t log16(float x);       // 1e-9 to 1
std::uint16_t cuberoot16(float x);  // -216 to 216
std::int16_t signed16(float x);     // -1 to 1

// This one keeps every value as it is.
float copy(float x);

}  // namespace rules

template <typename Value>
inline constexpr vovezove::ESGDataType kDataTypeOf{};
template <>
inline constexpr auto kDataTypeOf<std::uint8_t> = vovezove::ESGDataType::uint8;
template <>
inline constexpr auto kDataTypeOf<std::int16_t> = vovezove::ESGDataType::int16;
template <>
inline constexpr auto kDataTypeOf<std::uint16_t> = vovezove::ESGDataType::uint16;
template <>
inline constexpr auto kDataTypeOf<float> = vovezove::ESGDataType::float32;

// Applies one rule to every value.
template <auto kRule>
class CBasicQuantizer final : public CQuantizer {
public:
    explicit CBasicQuantizer(CContainerAdapter* adapter) : CQuantizer(adapter) {}

    vovezove::ESGDataType getOutputType() const override { return kDataTypeOf<Value>; }

    bool quantize(const float* in, std::size_t byteCount, void* out) const override {
        std::transform(in, in + byteCount / sizeof(float), static_cast<Value*>(out), kRule);
        return true;
    }

private:
    using Value = decltype(kRule(0));
};

// A frame is the strengths of the peaks, stored on a logarithmic scale from 1e-9 to 1000, and then
// their frequencies, stored in whole Hz.
class CAutoCorrPeaksQuantizer final : public CQuantizer {
public:
    // There must be at least one peak.
    CAutoCorrPeaksQuantizer(CContainerAdapter* adapter, std::size_t peaks)
        : CQuantizer(adapter), peaks_(peaks) {}

    vovezove::ESGDataType getOutputType() const override { return kDataTypeOf<std::uint16_t>; }
    bool quantize(const float* in, std::size_t byteCount, void* out) const override;

private:
    std::size_t peaks_;
};

// A frame is the mid and the side level, stored as log16, and an angle, stored from 0 to pi.
class CMidSideQuantizer final : public CQuantizer {
public:
    explicit CMidSideQuantizer(CContainerAdapter* adapter) : CQuantizer(adapter) {}

    vovezove::ESGDataType getOutputType() const override { return kDataTypeOf<std::uint16_t>; }
    bool quantize(const float* in, std::size_t byteCount, void* out) const override;
};

}  // namespace axtr
