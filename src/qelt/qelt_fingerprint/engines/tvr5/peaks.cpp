/*
 * Finds peaks as the highest points of runs that lie above both a moving mean and a floor.
 * findRuns does the search for both public functions, which differ in what they do when it finds
 * little. A signal must have 1 to kSpanHops values.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/peaks.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/engines/tvr5/smoothing.h"

namespace zpsdk::tvr5 {
namespace {

struct Runs {
    PeakList peaks;
    std::size_t candidates = 0;
};

Runs findRuns(Values signal, std::size_t width, float floor) {
    SpanValues means;
    // A mean over one value would be the value itself, and nothing could exceed it.
    movingMean(signal, std::max<std::size_t>(width, 2), std::span(means).first(signal.size()));
    if (floor == kLowestFloor) {
        floor = std::ranges::min(signal);
    }

    Runs runs;
    const auto isCandidate = [&](std::size_t i) {
        return i < signal.size() && signal[i] > means[i] && signal[i] > floor;
    };
    for (std::size_t i = 0; i < signal.size(); ++i) {
        if (!isCandidate(i)) {
            continue;
        }
        Peak peak{signal[i], i};
        for (; isCandidate(i); ++i) {
            ++runs.candidates;
            if (signal[i] > peak.value) {
                peak = {signal[i], i};
            }
        }
        runs.peaks.push_back(peak);
    }
    return runs;
}

}  // namespace

PeakList tvr5_peak_analysis(Values signal, std::size_t width, float floor) {
    const Runs runs = findRuns(signal, width, floor);
    if (runs.peaks.size() >= 2) {
        return runs.peaks;
    }
    // Fewer than two runs give the largest value of the signal, whatever the floor, so the list is
    // never empty.
    const auto largest = std::ranges::max_element(signal);
    PeakList only;
    only.push_back({*largest, static_cast<std::size_t>(largest - signal.begin())});
    return only;
}

HistogramPeaks tvr5_find_histogram_peaks(Values histogram, std::size_t width) {
    const Runs runs = findRuns(histogram, width, kLowestFloor);
    // This counts positions, not runs, so one run of two positions is enough.
    if (runs.candidates < 2) {
        return {};
    }
    HistogramPeaks found{.count = runs.peaks.size()};
    for (const Peak& peak : runs.peaks) {
        if (peak.value > found.best.value) {
            // The former best moves down: peaks of 3, 5 and 4 end with 5 as best and 4 as second.
            found.second = found.best;
            found.best = peak;
        } else if (peak.value > found.second.value) {
            found.second = peak;
        }
    }
    return found;
}

}  // namespace zpsdk::tvr5
