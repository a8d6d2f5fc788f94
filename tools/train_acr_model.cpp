// Trains the mixture with which the classifier compares timbres, by expectation-maximisation, and
// prints it as C++. Nothing is random, so the same audio gives the same table.
//
//     train_acr_model --variance-floor SHARE FILE...    raw 16-bit mono samples at 44100 Hz
//
// No component gets less than SHARE of the variance of all the frames. Narrower ones fit single
// notes and chords, and the detector takes the next bar for another piece; wider ones tell less
// apart. train_acr_model.sh prepares the audio, chooses the share and puts the table in its place.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/acr/framing.h"
#include "qelt/qelt_fingerprint/engines/acr/mixture.h"
#include "qelt/qelt_fingerprint/engines/acr/samples.h"
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"

namespace {

using namespace zpsdk::acr;

constexpr int kIterations = 100;

// Frames of a lower mean square are left out, or the pauses would claim components for themselves.
constexpr float kLeastEnergy = 1e-7F;

// The first component is anchored: it starts from these values in its first dimensions, and keeps
// them.
constexpr std::array kAnchorMeans{78.543F, 11.06F, 5.29F, -63.246F};
constexpr std::array kAnchorVariances{939.464F, 1021.088F, 532.338F, 758.513F};

// The weighted moments of the frames that one component explains.
class Moments {
public:
    void add(const Cepstrum& frame, double weight) {
        count_ += weight;
        for (std::size_t d = 0; d < kCepstrumSize; ++d) {
            sums_[d] += weight * frame[d];
            squares_[d] += weight * frame[d] * frame[d];
        }
    }

    [[nodiscard]] MixtureComponent component(std::size_t allFrames) const {
        MixtureComponent result{static_cast<float>(count_ / static_cast<double>(allFrames))};
        for (std::size_t d = 0; d < kCepstrumSize; ++d) {
            const double mean = sums_[d] / count_;
            result.means[d] = static_cast<float>(mean);
            result.variances[d] = static_cast<float>(squares_[d] / count_ - mean * mean);
        }
        return result;
    }

private:
    double count_ = 0;
    std::array<double, kCepstrumSize> sums_{};
    std::array<double, kCepstrumSize> squares_{};
};

std::vector<float> readSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("can't read " + path);
    }
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(file), {});
    std::vector<float> samples(bytes.size() / bytesPerSample(SampleCode::signed16));
    mixToMono(bytes, SampleCode::signed16, 1, samples);
    return samples;
}

// The frames don't overlap, since neighbours would say much the same.
void addCepstra(std::span<const float> samples, std::vector<Cepstrum>& cepstra) {
    constexpr std::size_t kSize = kCdFraming.frameSize;
    SpectrumAnalyzer spectrum(kSize);
    CepstrumAnalyzer cepstrum;
    for (; samples.size() >= kSize; samples = samples.subspan(kSize)) {
        const std::span<const float> frame = samples.first(kSize);
        if (platform::ippsDotProd_32f(frame, frame) / kSize >= kLeastEnergy) {
            cepstra.push_back(cepstrum.analyze(spectrum.analyze(frame)));
        }
    }
}

MixtureTable anchored(MixtureTable table) {
    std::ranges::copy(kAnchorMeans, table.front().means.begin());
    std::ranges::copy(kAnchorVariances, table.front().variances.begin());
    return table;
}

MixtureComponent widened(MixtureComponent component, const MixtureComponent& overall, float floor) {
    for (std::size_t d = 0; d < kCepstrumSize; ++d) {
        component.variances[d] = std::max(component.variances[d], floor * overall.variances[d]);
    }
    return component;
}

// A component that takes an equal share of every frame.
MixtureComponent overallOf(std::span<const Cepstrum> frames) {
    Moments moments;
    for (const Cepstrum& frame : frames) {
        moments.add(frame, 1.0 / kMixtureComponents);
    }
    return moments.component(frames.size());
}

// Each component starts as wide as all the data, on one of some evenly spaced frames.
MixtureTable firstGuess(std::span<const Cepstrum> frames, const MixtureComponent& overall) {
    MixtureTable table;
    table.fill(overall);
    for (std::size_t k = 1; k < kMixtureComponents; ++k) {
        table[k].means = frames[k * frames.size() / kMixtureComponents];
    }
    return anchored(table);
}

MixtureTable improved(const MixtureTable& table, std::span<const Cepstrum> frames,
                      const MixtureComponent& overall, float floor) {
    const Mixture mixture(table);
    std::array<Moments, kMixtureComponents> moments;
    for (const Cepstrum& frame : frames) {
        const PerComponent posteriors = posteriorsOf(frame, mixture);
        for (std::size_t k = 0; k < kMixtureComponents; ++k) {
            moments[k].add(frame, posteriors[k]);
        }
    }
    MixtureTable next;
    std::ranges::transform(moments, next.begin(), [&](const Moments& own) {
        return widened(own.component(frames.size()), overall, floor);
    });
    return anchored(next);
}

MixtureTable train(std::span<const Cepstrum> frames, float floor) {
    if (frames.size() < kMixtureComponents) {
        throw std::runtime_error("too little audio; name files of raw 16-bit mono at 44100 Hz");
    }
    const MixtureComponent overall = overallOf(frames);
    MixtureTable table = firstGuess(frames, overall);
    for (int i = 0; i < kIterations; ++i) {
        table = improved(table, frames, overall, floor);
    }
    const Mixture mixture(table);
    std::fprintf(stderr, "%zu frames, with a mean log-likelihood of %.2f\n", frames.size(),
                 acr_gmm_average_loglik(mixture, mixture.means, frames));
    return table;
}

void printRow(const Cepstrum& values) {
    const char* separator = "{";
    for (const float value : values) {
        std::printf("%s%.3fF", separator, value);
        separator = ", ";
    }
    std::printf("}");
}

// The table, after the command that made it.
void print(const MixtureTable& table, std::string_view floor, std::span<char*> files) {
    constexpr std::size_t kLineLength = 100;
    std::puts(
        "// Written by tools/train_acr_model.sh, which ran this in its folder of training audio:");
    std::string line = "//     train_acr_model --variance-floor " + std::string(floor);
    for (const std::string_view file : files) {
        if (line.size() + 1 + file.size() > kLineLength) {
            std::puts(line.c_str());
            line = "//        ";
        }
        line.append(" ").append(file);
    }
    std::puts(line.c_str());
    std::puts(
        "// Run that script again instead of editing this file.\n"
        "#include \"qelt/qelt_fingerprint/engines/acr/mixture.h\"\n\n"
        "namespace zpsdk::acr {\n\n"
        "constinit const MixtureTable kTrainedMixture{{");
    for (const MixtureComponent& component : table) {
        std::printf("{%.8fF, ", component.weight);
        printRow(component.means);
        std::printf(", ");
        printRow(component.variances);
        std::puts("},");
    }
    std::puts("}};\n\n}  // namespace zpsdk::acr");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::span arguments(argv, argc);
        if (arguments.size() < 3 || std::string_view(arguments[1]) != "--variance-floor") {
            throw std::runtime_error("usage: train_acr_model --variance-floor SHARE FILE...");
        }
        const std::string_view floor = arguments[2];
        const std::span files = arguments.subspan(3);
        std::vector<Cepstrum> frames;
        for (const char* path : files) {
            addCepstra(readSamples(path), frames);
        }
        print(train(frames, std::stof(std::string(floor))), floor, files);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "train_acr_model: %s\n", error.what());
        return 1;
    }
}
