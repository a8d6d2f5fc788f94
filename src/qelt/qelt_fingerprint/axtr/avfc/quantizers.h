// The scalar quantisers, which turn the floats of a feature object into one byte each and back.
// They report failures by throwing one of the integers below, or a std::string for a bad curve.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace avfc {

constexpr int kEmptyRange = -1;
constexpr int kBadLevelCount = -2;
constexpr int kLevelOutOfRange = -3;

constexpr int kMaxLevels = 256;

// The numbers are those of a quant block.
enum class QuantizerKind : std::uint8_t { uniform = 1, log, sin, polynomial, individual };

}  // namespace avfc

// Equal steps from min to max, and the base of the other kinds.
class CQuant {
public:
    // With the zero flag, level 0 stands for exactly min and the steps are counted over levels - 1.
    CQuant(float min, float max, int levels, bool zeroFlag);
    virtual ~CQuant() = default;

    virtual avfc::QuantizerKind kind() const { return avfc::QuantizerKind::uniform; }
    int levels() const { return levels_; }

    // The slopes of the curve at the two ends of the range.
    virtual float getRisingAt0() const { return 1.0F; }
    virtual float getRisingAt1() const { return 1.0F; }

    // In both, out is at least as long as in. Every float has a level, and that of NaN is 0.
    virtual void quantize(std::span<std::uint8_t> out, std::span<const float> in) const;
    virtual void dequantize(std::span<float> out, std::span<const std::uint8_t> in) const;

protected:
    int stepCount() const { return zeroFlag_ ? levels_ - 1 : levels_; }
    std::uint8_t uniformLevel(float value) const;

    // The level of a value, where `curve` maps the inside of the range to fractional levels.
    template <typename Curve>
    std::uint8_t levelOnCurve(float value, Curve curve) const;

    // Checks each level, and asks `centre` for all but the one that the zero flag fixes.
    template <typename Centre>
    void restore(std::span<float> out, std::span<const std::uint8_t> in, float zeroValue,
                 Centre centre) const;

    float min_;
    float max_;
    int levels_;
    bool zeroFlag_;
    float step_ = 0;
};

// Equal steps of the base-10 logarithm. Min and max are logarithms too.
class CQuant_log : public CQuant {
public:
    CQuant_log(float min, float max, int levels, bool zeroFlag);

    avfc::QuantizerKind kind() const override { return avfc::QuantizerKind::log; }
    void quantize(std::span<std::uint8_t> out, std::span<const float> in) const override;
    void dequantize(std::span<float> out, std::span<const std::uint8_t> in) const override;

private:
    float floorValue_;
};

// A sine-squared curve, finest in the middle of the range.
class CQuant_sin : public CQuant {
public:
    using CQuant::CQuant;

    avfc::QuantizerKind kind() const override { return avfc::QuantizerKind::sin; }
    void quantize(std::span<std::uint8_t> out, std::span<const float> in) const override;
    void dequantize(std::span<float> out, std::span<const std::uint8_t> in) const override;
};

// The cubic from (0, 0) to (1, 1) with the given slopes at its ends. It must not fall in between.
class CQuant_polynomial : public CQuant {
public:
    CQuant_polynomial(float min, float max, int levels, bool zeroFlag, float risingAt0,
                      float risingAt1);

    avfc::QuantizerKind kind() const override { return avfc::QuantizerKind::polynomial; }
    float getRisingAt0() const override { return risingAt0_; }
    float getRisingAt1() const override { return risingAt1_; }
    void quantize(std::span<std::uint8_t> out, std::span<const float> in) const override;
    void dequantize(std::span<float> out, std::span<const std::uint8_t> in) const override;

private:
    // Where each level begins, and where the last ends, in 0 .. 1. It is made again for each call
    // rather than kept, since its kilobyte would dwarf the 22 bytes of a stored record; a caller
    // converts many values in one call.
    using InverseTable = std::array<float, avfc::kMaxLevels + 1>;

    float curve(float t) const { return a_ * t * t * t + b_ * t * t + c_ * t; }
    bool turnsInsideRange() const;
    InverseTable tabulateInverse() const;

    float risingAt0_;
    float risingAt1_;
    float a_;
    float b_;
    float c_;
};

// A table of at most 255 thresholds. It yields one level more than it has thresholds.
class CQuant_Individual : public CQuant {
public:
    CQuant_Individual(std::span<const float> thresholds, float min, float max);

    avfc::QuantizerKind kind() const override { return avfc::QuantizerKind::individual; }
    void quantize(std::span<std::uint8_t> out, std::span<const float> in) const override;
    void dequantize(std::span<float> out, std::span<const std::uint8_t> in) const override;

private:
    std::uint8_t intervalOf(float value) const;

    std::vector<float> thresholds_;
};

std::unique_ptr<CQuant> makeUniformQuantizer(float min, float max, int levels, bool zeroFlag);
std::unique_ptr<CQuant> makeLogQuantizer(float min, float max, int levels, bool zeroFlag);
std::unique_ptr<CQuant> makeSinQuantizer(float min, float max, int levels, bool zeroFlag);
std::unique_ptr<CQuant> makePolynomialQuantizer(float min, float max, int levels, bool zeroFlag,
                                                float risingAt0, float risingAt1);
std::unique_ptr<CQuant> makeIndividualQuantizer(std::span<const float> thresholds, float min,
                                                float max);

// 256 levels over 0 .. 1, over 0 .. 0.1, and logarithmically over 1e-9 .. 0.1.
std::unique_ptr<CQuant> makeUnitQuantizer(bool zeroFlag);
std::unique_ptr<CQuant> makeTenthQuantizer(bool zeroFlag);
std::unique_ptr<CQuant> makeDefaultLogQuantizer(bool zeroFlag);
