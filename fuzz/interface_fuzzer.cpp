// Turns bytes into calls of the exports and of the interface table, in any order and with any
// arguments. The algorithms without a public id are opened through the framework.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/qelt_fingerprint.h"
#include "support/module.h"
#include "support/signals.h"

namespace {

using namespace zpsdk;
using namespace std::chrono_literals;
using test::Bytes;

// Names are picked as id % 18 with id from 0 to 35, so two ids lead to each name, ids 1 and 19 to
// the second one.
constexpr std::array kNames{"QUOR-Q-1.5s-LQ",
                            "QUOR-Q-3s-VLQ",
                            "QUOR-Q-3s-MQ",
                            "QUOR-Q-3s-VHQ",
                            "QUOR-Q-6s-MQ",
                            "QUOR-R",
                            "NanoQUOR-Q",
                            "MicroQUOR-Q",
                            "Tessimo-Q",
                            "Tessimo-R",
                            "TVR5",
                            "FEXModule",
                            "Chroma",
                            "Kelbrand",
                            "Lumo12Tones",
                            "Patch",
                            "",
                            "\xff"};
constexpr std::array kRates{8000U, 11025U, 16000U, 22050U, 24000U, 32000U, 44100U, 48000U, 96000U};
// The cast gives the null key the same type as the other elements, since the array's type is
// deduced from them and a bare nullptr would not match.
constexpr std::array kKeys{ZPSDK_DSP_INFO_NAME,
                           ZPSDK_DSP_INFO_VERSION,
                           ZPSDK_DSP_INFO_BUILD,
                           ZPSDK_DSP_INFO_MIN_BLOCKS,
                           ZPSDK_DSP_INFO_MAX_BLOCKS,
                           ZPSDK_DSP_DATAINFO_CLASS,
                           ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE,
                           ZPSDK_DSP_DATAINFO_CONTENT_CHANGE,
                           "",
                           static_cast<const char*>(nullptr)};

// These keep one run short. A low rate makes a few bytes a long time.
constexpr std::size_t kMaxBytes = 1 << 20;
// The tighter limit for slow audio: at 8000 one-byte samples a second, kMaxBytes alone would admit
// about 131 seconds.
constexpr std::size_t kMaxSeconds = 20;
constexpr int kMaxOpens = 4;

// A frame of four billion channels needs a buffer that no host would grant.
constexpr std::size_t kLargestAllocation = 256 << 20;
// The host keeps only a pointer to this table, so it must have static storage. Refusing a request
// over 256 MiB with null sends the library down its out-of-memory paths.
constexpr zpsdk_allocator kThriftyAllocator{
    [](std::size_t size) { return size <= kLargestAllocation ? std::malloc(size) : nullptr; },
    std::realloc, std::free};

// Makes the sanitizers look at all of it.
void touch(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Being volatile, the sink forces the count to be computed, and so each byte to be read.
    // Halving the old value keeps the sum from growing over a long run.
    static volatile std::ptrdiff_t sink;
    sink = std::count(bytes, bytes + size, 0) + sink / 2;
}

void touch(const char* text) {
    touch(text, text != nullptr ? std::strlen(text) : 0);
}

// Holds at most one open handle of the three kinds, the blocks received so far and what is left of
// the run's limits. The input picks each step, and no step checks that it makes sense after the
// one before.
class Caller {
public:
    explicit Caller(FuzzedDataProvider& input) : input_(input) {}

    // The blocks are freed here because the list holds bare pointers. The body runs before any
    // member is destroyed, so the module behind table_ is still there.
    ~Caller() {
        zpsdk_dsp_feature_release(stream_);
        table_.release_session(session_);
        std::ranges::for_each(blocks_, table_.free_block);
    }

    // Write is listed three times among eight entries, so that audio gets in between the other
    // calls. Picking takes at least one byte of input while there is any, which is what ends the
    // caller's loop.
    void step() {
        constexpr std::array kSteps{&Caller::open,  &Caller::write,  &Caller::write,
                                    &Caller::write, &Caller::end,    &Caller::retrieve,
                                    &Caller::ask,   &Caller::release};
        (this->*pick(kSteps))();
    }

private:
    enum class Way { exports, table, framework };

    template <typename T, std::size_t kSize>
    T pick(const std::array<T, kSize>& values) {
        return values[upTo(kSize - 1)];
    }

    // The range includes `last`. Once the input is used up the answer is 0, so every later choice
    // falls on its first option.
    std::uint32_t upTo(std::size_t last) {
        return input_.ConsumeIntegralInRange<std::uint32_t>(0, last);
    }

    // Mostly the usual value, and now and then any at all.
    template <typename T>
    T usually(T value) {
        return upTo(15) < 15 ? value : input_.ConsumeIntegral<T>();
    }

    // Takes ownership of the block, which then stays in the list until the destructor frees it.
    static void keep(void* self, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
        static_cast<Caller*>(self)->blocks_.push_back(block);
    }

    // Blocks of earlier sessions stay in the list, and a released stream's handle stays in use.
    void release() {
        zpsdk_dsp_feature_release(stream_);
        table_.release_session(std::exchange(session_, nullptr));
        internal_.reset();
    }

    void open() {
        // From the fifth open on nothing happens, and the handles of the fourth stay as they are.
        if (++opens_ > kMaxOpens) {
            return;
        }
        // Must come before the handles are overwritten below, or the earlier session could no
        // longer be released and would still count as a start at the end.
        release();
        way_ = static_cast<Way>(upTo(2));
        const std::uint32_t id = upTo(35);
        // Exports get 1 to 3, which 4U << format turns into 8, 16 or 32 bits. The other ways get 1
        // to 6, where audio_ wraps 6 to 0 while the table is passed the 6 itself.
        const std::uint32_t format = 1 + upTo(way_ == Way::exports ? 2 : 5);
        const std::uint32_t rate = usually(pick(kRates));
        const std::uint32_t channels = usually(1 + upTo(1));
        audio_ = {rate, static_cast<SampleFormat>(format % 6), channels};
        if (way_ == Way::exports) {
            zpsdk_dsp_feature_audio_begin(module_.user, kNames[id % kNames.size()], rate,
                                          usually(4U << format), channels, &stream_);
        } else if (way_ == Way::framework) {
            // The receiver gives up the BlockPtr's ownership, as the list frees the block later
            // and it must not be freed twice.
            const BlockReceiver receiver{
                [](void* self, auto*, BlockPtr block) { keep(self, nullptr, block.release()); },
                this};
            qelt_fingerprint_create(id, audio_, 0, receiver, OutPtr(internal_));
        } else if (upTo(7) < 7) {
            table_.create_pcm_session(id == 0 ? 99 : id, rate, format, channels, 0,
                                      upTo(15) < 15 ? keep : nullptr, this, &session_);
        } else {
            table_.create_frame_session(id == 0 ? 99 : id, format, upTo(3), 0, keep, this,
                                        &session_);
        }
    }

    // What a write repeats to reach its size.
    Bytes pattern() {
        static const test::Signal tune = test::music(3s, 11025);
        static const std::array kTunes{test::pcm8(tune), test::pcm16(tune), test::pcmFloat(tune)};
        using Limits = std::numeric_limits<float>;
        // The first case matches the tune to the sample size: 1, 2 and 4 bytes give index 0, 1 and
        // 2, and anything wider is capped at 2. The empty pattern leaves the buffer zeroed.
        switch (upTo(3)) {
            case 0: return kTunes.at(std::min(audio_.bytesPerSample() / 2, 2U));
            case 1: return input_.ConsumeBytes<std::uint8_t>(1 + upTo(63));
            case 2: return {};
            default:
                test::Signal hostile(tune.begin(), tune.begin() + 1 + upTo(4095));
                // Overwrites one to eight samples, or fewer where a position is drawn twice.
                for (std::uint32_t i = upTo(7); i < 8; ++i) {
                    hostile[upTo(hostile.size() - 1)] =
                        pick(std::array{Limits::quiet_NaN(), Limits::infinity(), Limits::max(),
                                        Limits::lowest(), Limits::denorm_min(), 1e19F, -1e9F});
                }
                return test::pcmFloat(hostile);
        }
    }

    void write() {
        const std::size_t wanted = std::size_t{upTo(255)} << upTo(11);
        // Capping the rate at kMaxBytes keeps the product small enough to convert to an integer,
        // even for an absurd rate or channel count. At 8000 bytes a second, 20 seconds allow
        // 160000 bytes.
        const double allowed = secondsLeft_ * std::min<double>(audio_.bytesPerSecond(), kMaxBytes);
        const std::size_t size = std::min({wanted, bytesLeft_, static_cast<std::size_t>(allowed)});
        bytesLeft_ -= size;
        // Held at zero, since a negative remainder could not be converted to a size in the next
        // write.
        secondsLeft_ = std::max(0.0, secondsLeft_ - audio_.durationUs(size) / 1e6);

        const std::size_t misalignment = upTo(7);
        // The data ends exactly where the buffer does, so a read past `size` is seen by the
        // sanitizers, and its start may be unaligned for the sample type.
        Bytes buffer(misalignment + size);
        const Bytes unit = pattern();
        // The last copy is cut to fit: a unit of 64 bytes fills 100 as 64 and 36. An empty unit
        // must skip the loop, which would otherwise never advance.
        for (std::size_t at = 0; !unit.empty() && at < size; at += unit.size()) {
            std::memcpy(&buffer[misalignment + at], unit.data(), std::min(unit.size(), size - at));
        }
        send(buffer.data() + misalignment, size, usually<std::uint64_t>(0));
    }

    void send(const void* data, std::size_t size, std::uint64_t timestampUs) {
        std::uint8_t complete = 0;
        if (way_ == Way::exports) {
            zpsdk_dsp_feature_audio_write(stream_, data, size, &complete);
        } else if (way_ == Way::framework) {
            qelt_fingerprint_write(internal_.get(), data, size, timestampUs, &complete);
        } else {
            // The same data goes through all three table calls whichever kind of session is open,
            // so calls of the wrong kind are tried too.
            table_.write_pcm(session_, data, size, timestampUs, &complete);
            table_.write(session_, data, size, &complete);
            for (std::uint32_t frames = upTo(31); frames > 0; --frames) {
                table_.write_frames(session_, data, frames, 1, timestampUs, &complete);
            }
        }
    }

    // Only one of the three handles is open, so the others are tried as stale or null.
    void end() {
        zpsdk_dsp_feature_end_of_write(stream_);
        table_.end_of_write(session_, nullptr);
        qelt_fingerprint_end_of_write(internal_.get(), nullptr);
    }

    void retrieve() {
        const char* cached = nullptr;
        zpsdk_dsp_feature_retrieve_data(stream_, nullptr, &cached);
        touch(cached);

        // A tail of the list, from all blocks down to none, possibly mixing those of several
        // sessions.
        const BlockList some = BlockList(blocks_).subspan(upTo(blocks_.size()));
        char* text = nullptr;
        std::uint64_t size = 0;
        table_.retrieve(session_, some.data(), some.size(), &text);
        qelt_fingerprint_retrieve(internal_.get(), some, nullptr, &text, &size);
        touch(text);
        table_.free_output(text);
    }

    void ask() {
        const char* key = pick(kKeys);
        // Starts as nulls, which touch accepts, so a query that sets nothing is harmless to the
        // loop below.
        std::array<const char*, 5> texts{};
        table_.alg_info(upTo(30), nullptr, nullptr, &texts[0], &texts[1], nullptr);
        table_.info_by_key(session_, key, &texts[2]);

        FingerprintBlock* block = blocks_.empty() ? nullptr : blocks_[upTo(blocks_.size() - 1)];
        const void* data = nullptr;
        std::uint64_t size = 0;
        table_.block_fields(block, &data, &size, nullptr, nullptr, nullptr, nullptr);
        table_.data_info_by_key(block, key, &texts[3]);
        table_.block_info_by_key(block, key, &texts[4]);
        touch(data, size);
        std::ranges::for_each(texts, [](const char* text) { touch(text); });
    }

    FuzzedDataProvider& input_;
    // Declared before internal_ and therefore destroyed after it, so the session never outlives
    // its module.
    const test::RunningModule module_;
    const zpsdk_dsp_interface& table_ = *module_.table;

    Way way_ = Way::exports;
    AudioFormat audio_;
    DspFeatureHandle* stream_ = nullptr;
    DspInterfaceHandle* session_ = nullptr;
    SessionPtr internal_;
    std::vector<FingerprintBlock*> blocks_;

    int opens_ = 0;
    // Both limits cover the whole run and are not renewed by open.
    std::size_t bytesLeft_ = kMaxBytes;
    double secondsLeft_ = kMaxSeconds;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zpsdk_host_set_allocator(&kThriftyAllocator);
    FuzzedDataProvider input(data, size);
    {
        // The inner scope destroys the caller before the start count is checked. A count other
        // than zero then means that something released still holds a start, and the abort reports
        // it.
        Caller caller(input);
        while (input.remaining_bytes() > 0) {
            caller.step();
        }
    }
    if (zpsdk_host_start_count() != 0) {
        std::abort();
    }
    return 0;
}
