/*
 * Turns a pair of rates and a filter description into a table of weights, one row for each output
 * phase, and resamples by handing that table to a kernel. The set-up checks its arguments before
 * building, since the table's size and the window's series depend on them. WindowedSinc then makes
 * the rows for the first half of the phases, and the rest are mirrored from these. After that the
 * table is only read, and the position in the stream stays with the caller in ResampleTime.
 */
#include "platform/ipp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/elementary.h"
#include "platform/ipp_support.h"
#include "platform/kernel_table.h"

namespace platform {
namespace {

// Far beyond any useful window, and it keeps the Bessel series short and finite.
constexpr double kMaxKaiserAlpha = 100;

// The coefficients of I0(alpha sqrt(u)) as a polynomial in u, for 0 <= u <= 1, the highest first.
std::vector<double> kaiserSeries(double alpha) {
    constexpr double kNegligible = 1e-13;
    std::vector<double> series{1};
    // Each coefficient is the one before times alpha^2 / (4 k^2): alpha = 2 gives 1, 1, 1/4, 1/36
    // and so on. They may grow at first, but once they shrink they keep shrinking, so the first
    // negligible one ends the series. An alpha of 0 leaves a flat window.
    for (double k = 1; series.back() > kNegligible; ++k) {
        series.push_back(series.back() * alpha * alpha / (4 * k * k));
    }
    std::ranges::reverse(series);
    return series;
}

// A Kaiser-windowed sinc, sampled at whole distances less a fraction. A ratio such as 689 / 6000
// has 390,000 weights, so no weight gets a sine or a root of its own, and each loop vectorises.
class WindowedSinc {
public:
    // The cut-off is a share of the input's Nyquist frequency.
    WindowedSinc(std::size_t taps, double cutOff, double kaiserAlpha)
        : omega_(std::numbers::pi * cutOff),
          series_(kaiserSeries(kaiserAlpha)),
          distances_(taps + 1),
          sines_(taps + 1),
          cosines_(taps + 1),
          shape_(taps),
          weights_(taps) {
        // Four taps give the distances -1 to 3. The one beyond the taps is there for sample(),
        // which may start one place later.
        const std::size_t before = (taps - 1) / 2;
        for (std::size_t i = 0; i <= taps; ++i) {
            distances_[i] = static_cast<double>(i) - static_cast<double>(before);
            sines_[i] = platform::sin(omega_ * distances_[i]);
            cosines_[i] = platform::cos(omega_ * distances_[i]);
        }
    }

    // The weights, which sum to 1, for an output that lies phase / phases after an input.
    void sample(std::size_t phase, std::size_t phases, std::span<float> row) {
        const double fraction = static_cast<double>(phase) / static_cast<double>(phases);
        // With an odd number of taps, the nearest input changes halfway between two inputs. Three
        // taps cover the inputs -1, 0, 1 below a fraction of 1/2, and 0, 1, 2 from there on.
        const std::size_t first = row.size() % 2 == 1 && 2 * phase >= phases ? 1 : 0;
        sampleWindow(first, fraction);
        applySinc(first, fraction);
        double total = 0;
        for (const double weight : weights_) {
            total += weight;
        }
        // Dividing by the sum gives a constant signal unit gain in every phase. It also makes up
        // for the constant factors that the window and the sinc leave out.
        std::ranges::transform(weights_, row.begin(), [gain = 1 / total](double weight) {
            return static_cast<float>(weight * gain);
        });
    }

private:
    void sampleWindow(std::size_t first, double fraction) {
        const double perTap = 2 / static_cast<double>(shape_.size());
        for (std::size_t i = 0; i < shape_.size(); ++i) {
            const double x = (distances_[first + i] - fraction) * perTap;
            shape_[i] = 1 - x * x;
            weights_[i] = 0;
        }
        // Horner's rule, one coefficient at a time over all the taps, which is why the series has
        // its highest power first.
        for (const double coefficient : series_) {
            for (std::size_t i = 0; i < shape_.size(); ++i) {
                weights_[i] = weights_[i] * shape_[i] + coefficient;
            }
        }
    }

    void applySinc(std::size_t first, double fraction) {
        const double omega = omega_;
        const double sine = platform::sin(omega * fraction);
        const double cosine = platform::cos(omega * fraction);
        for (std::size_t i = 0; i < weights_.size(); ++i) {
            const double angle = omega * (distances_[first + i] - fraction);
            // sin(a - b) = sin a cos b - cos a sin b, so the stored sines serve every phase and
            // only the fraction needs new ones.
            const double sinc = (sines_[first + i] * cosine - cosines_[first + i] * sine) / angle;
            // At distance 0 the quotient is 0 / 0, a NaN, and the limit 1 takes its place.
            weights_[i] *= angle == 0 ? 1 : sinc;
        }
    }

    double omega_;  // radians per input sample
    std::vector<double> series_;
    std::vector<double> distances_;
    std::vector<double> sines_;
    std::vector<double> cosines_;
    std::vector<double> shape_;
    std::vector<double> weights_;
};

}  // namespace

struct PolyphaseResampler {
    PolyphaseResampler(std::size_t down, std::size_t up, std::size_t taps, double rollOff,
                       double kaiserAlpha)
        : tables{up, down, taps, (taps + kMaxLanes - 1) / kMaxLanes * kMaxLanes, nullptr},
          weights(up * tables.rowStride) {
        tables.weights = weights.data();
        const double ratio = static_cast<double>(up) / static_cast<double>(down);
        // When the output rate is the lower one, the cut-off falls with it: 3 to 1 leaves a third
        // of rollOff, which keeps out what would alias.
        WindowedSinc filter(taps, rollOff * std::min(1.0, ratio), kaiserAlpha);
        // The filter is even, so the later phases are the earlier ones backwards.
        for (std::size_t phase = 0; phase < up; ++phase) {
            // With up = 3, phases 0 and 1 are computed and phase 2 is phase 1 reversed. The
            // mirrored row is always an earlier one, so it is already filled.
            if (2 * phase <= up) {
                filter.sample(phase, up, row(phase));
            } else {
                std::ranges::reverse_copy(row(up - phase), row(phase).begin());
            }
        }
    }

    std::span<float> row(std::size_t phase) {
        return std::span(weights).subspan(phase * tables.rowStride, tables.taps);
    }

    // Points into weights, so a copy of this struct would still refer to the original's memory.
    PolyphaseTables tables;
    AlignedVector<float> weights;
};

IppStatus ippsResamplePolyphaseFixedInitAlloc_32f(PolyphaseResampler*& resampler,
                                                  std::uint32_t inputRate, std::uint32_t outputRate,
                                                  std::size_t filterLength, double rollOff,
                                                  double kaiserAlpha, AlgorithmHint /*hint*/) {
    resampler = nullptr;
    // Written as what must hold, so that a NaN fails the comparisons and is refused.
    const bool filterIsSound =
        rollOff > 0 && rollOff <= 1 && kaiserAlpha >= 0 && kaiserAlpha <= kMaxKaiserAlpha;
    if (inputRate == 0 || outputRate == 0 || !filterIsSound) {
        return kIppBadArgument;
    }
    // Dividing the limit avoids an overflow in the product. An outputRate of 6000 allows up to
    // 11184 taps.
    if (filterLength == 0 || filterLength > kMaxResamplerWeights / outputRate) {
        return kIppBadSize;
    }
    return allocateSetUp(resampler, inputRate, outputRate, filterLength, rollOff, kaiserAlpha);
}

IppStatus ippsResamplePolyphaseFixed_32f(std::span<const float> source,
                                         std::span<float> destination, float norm,
                                         ResampleTime& time, std::size_t& outputCount,
                                         const PolyphaseResampler& resampler) {
    const PolyphaseTables& tables = resampler.tables;
    // The phase picks a row of the table, so it must be below up. The filter also reaches back up
    // to taps / 2 samples, which the source has to hold.
    if (time.sample < tables.taps / 2 || time.sample > PTRDIFF_MAX || time.phase >= tables.up) {
        return kIppBadArgument;
    }
    outputCount = kernels().resample(tables, source.data(), source.size(), destination.data(),
                                     destination.size(), time.sample, time.phase);
    // Only the outputs just made are scaled; the rest of the destination is left alone.
    return norm == 1 ? kIppOk : ippsMulC_32f_I(norm, destination.first(outputCount));
}

void ippsResamplePolyphaseFixedFree_32f(PolyphaseResampler* resampler) {
    freeSetUp(resampler);
}

}  // namespace platform
