/*
 * Turns PCM bytes into a list of records. A write is cut into pieces of samples, converted to
 * float, mixed to mono and fed to the decimator; a block that it completes goes through the
 * analysis, which may yield a record. The end of the audio takes the same path with silence. All
 * state of the stream sits in one control record, which reset replaces, and its status stops
 * further work once a record could not be stored.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/tvr5_module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/engines/tvr5/analysis.h"
#include "qelt/qelt_fingerprint/engines/tvr5/decimator.h"
#include "qelt/qelt_fingerprint/engines/tvr5/down_mixer.h"
#include "qelt/qelt_fingerprint/engines/tvr5/output_stage.h"

namespace zpsdk::tvr5 {

struct Tvr5ControlRecord {
    explicit Tvr5ControlRecord(const Tvr5Settings& settings)
        : mixer(settings.channels), decimator(settings.sampleRate) {}

    DownMixer mixer;
    Decimator decimator;
    AnalysisState analysis;
    RecordList output;
    std::uint64_t samplesWritten = 0;  // of all channels together, padding included
    // Once keepRecord sets an error here it stays, and checkWritable returns it until reset makes
    // a new control record.
    Status status = Status::ok;
};

namespace {

constexpr std::uint32_t kAcceptedBits = 16;

// A write is converted in pieces, on the stack.
constexpr std::size_t kPieceSamples = 1024;
using Piece = std::array<float, kPieceSamples>;

float toFloat(std::int16_t sample) {
    return sample;
}

// The limit keeps the sum of any number of channels finite.
float toFloat(float sample) {
    // NaN and the infinities become 0, while 2e27 becomes 1e27. Even 2^32 channels at the limit
    // add up to about 4.3e36, below the float maximum of about 3.4e38.
    constexpr float kLimit = 1e27F;
    return std::isfinite(sample) ? std::clamp(sample, -kLimit, kLimit) : 0;
}

void keepRecord(const Record& record, Tvr5ControlRecord& control) {
    try {
        control.output.push_back(record);
    } catch (const std::bad_alloc&) {
        control.status = Status::outOfMemory;
    }
}

void tvr5_process_samples(std::span<const float> mono, Tvr5ControlRecord& control) {
    while (!mono.empty() && control.status == Status::ok) {
        // One piece may complete several blocks, so the loop goes on with what take hands back. A
        // block that is still short waits in the decimator for the next call.
        mono = control.decimator.take(mono);
        if (!control.decimator.blockReady()) {
            return;
        }
        if (const auto record =
                tvr5_process_block(control.analysis, control.decimator.tvr5_decimate())) {
            keepRecord(*record, control);
        }
    }
}

template <typename Sample>
void writeSamples(std::span<const std::uint8_t> data, Tvr5ControlRecord& control) {
    Piece samples;
    Piece mono;
    while (data.size() >= sizeof(Sample)) {
        // Pieces are counted in samples, not frames: with 3 channels, 1024 samples are 341 frames
        // and one sample over, so the mixer gets frames that are split between calls.
        const std::size_t count = std::min(data.size() / sizeof(Sample), kPieceSamples);
        for (std::size_t i = 0; i < count; ++i) {
            Sample sample;
            // The bytes may lie at any address, so they are copied instead of read through a
            // Sample pointer, which would need alignment.
            std::memcpy(&sample, &data[i * sizeof sample], sizeof sample);
            samples[i] = toFloat(sample);
        }
        tvr5_process_samples(control.mixer.mix(std::span(samples).first(count), mono), control);
        control.samplesWritten += count;
        data = data.subspan(count * sizeof(Sample));
    }
}

// The remainder is that of the samples of all channels, not of the frames or the hops. The number
// of records in stored results depends on that.
std::size_t paddingFrames(std::uint64_t samplesWritten, std::uint32_t sampleRate) {
    constexpr std::size_t kUnit = 128 * kHopSamples;
    // The outer modulus turns a full unit into 0. After 2.25 units of samples this gives 0.75
    // units, and after exactly 2 it gives 0; the next line adds one unit, so the padding is at
    // least 1 and less than 2 units before it is scaled to the input rate.
    const std::size_t toWholeUnits = (kUnit - samplesWritten % kUnit) % kUnit;
    return (toWholeUnits + kUnit) * (sampleRate / kAnalysisRate);
}

}  // namespace

TVR5Module::TVR5Module(const Tvr5Settings& settings, Status& status) : settings_(settings) {
    status = init();
}

// Defined here because the unique_ptr can delete the control record only where that type is
// complete.
TVR5Module::~TVR5Module() = default;

Status TVR5Module::init() {
    // The sample type isn't tested here, so an engine with an unsupported one is created and then
    // refuses its writes in checkWritable.
    if (!isAcceptedRate(settings_.sampleRate) || settings_.bitsPerSample != kAcceptedBits ||
        settings_.channels == 0) {
        return Status::invalidArgument;
    }
    try {
        control_ = std::make_unique<Tvr5ControlRecord>(settings_);
        return Status::ok;
    } catch (const std::bad_alloc&) {
        return Status::outOfMemory;
    }
}

void TVR5Module::release() {
    control_.reset();
}

Status TVR5Module::reset() {
    // The old state is freed before the new one is allocated. If init then fails, control_ stays
    // null: writes return noAnalysisState and the output size is 0.
    release();
    return init();
}

Status TVR5Module::checkWritable() const {
    if (settings_.sampleType != SampleType::integer16 &&
        settings_.sampleType != SampleType::float32) {
        return Status::unsupportedSampleType;
    }
    // After kOk-like success, Status::ok, control_ is known to be non-null, which write and
    // endOfWrite rely on when they dereference it.
    return control_ == nullptr ? Status::noAnalysisState : control_->status;
}

Status TVR5Module::write(std::span<const std::uint8_t> data) {
    if (const Status status = checkWritable(); status != Status::ok) {
        return status;
    }
    const platform::FloatModeGuard floatMode;
    if (settings_.sampleType == SampleType::integer16) {
        writeSamples<std::int16_t>(data, *control_);
    } else {
        writeSamples<float>(data, *control_);
    }
    return control_->status;
}

Status TVR5Module::endOfWrite() {
    if (const Status status = checkWritable(); status != Status::ok) {
        return status;
    }
    const platform::FloatModeGuard floatMode;
    const std::size_t frames = paddingFrames(control_->samplesWritten, settings_.sampleRate);
    // Element 0 takes the value from mixSilence and the others are zero. It is cleared after the
    // first piece, so that value enters the stream once.
    Piece mono{control_->mixer.mixSilence()};
    for (std::size_t done = 0; done < frames; done += kPieceSamples) {
        tvr5_process_samples(std::span(mono).first(std::min(frames - done, kPieceSamples)),
                             *control_);
        mono[0] = 0;
    }
    // Counted over all channels, as in writeSamples, because the next endOfWrite works out its
    // padding from this total.
    control_->samplesWritten += std::uint64_t{settings_.channels} * frames;
    return control_->status;
}

std::size_t TVR5Module::getOutputSize() const {
    return control_ == nullptr ? 0 : control_->output.size() * kOutputRecordBytes;
}

Status TVR5Module::getOutput(std::span<std::uint8_t> buffer) const {
    // The size is 0 for a null control_ too, so this test also guards the dereference below.
    if (getOutputSize() == 0 || buffer.size() > getOutputSize()) {
        return Status::invalidArgument;
    }
    const platform::FloatModeGuard floatMode;
    tvr5_scramble_output(control_->output, buffer);
    return Status::ok;
}

}  // namespace zpsdk::tvr5
