#include <array>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "commands.h"

namespace example {
namespace {

// The classifier's shortest hop, so that the time of a write is the time of its block.
constexpr std::size_t kFramesPerWrite = 256;

// Where a block's record holds the start and the end of each transition (docs/formats/acr.md).
constexpr std::size_t kChannelTimesOffset = 32;
constexpr std::size_t kContentTimesOffset = 64;

class Listener {
public:
    Listener(const zpsdk_dsp_interface& table, const AudioFile& file)
        : table_(table), file_(file) {}

    static void receive(void* self, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
        auto& listener = *static_cast<Listener*>(self);
        listener.describe(block);
        listener.table_.free_block(block);
    }

    [[nodiscard]] bool heardAnything() const { return class_ != kNoClass; }

    // The errno of a line that could not be written, which the module's callback can't throw.
    [[nodiscard]] int outputError() const { return outputError_; }

private:
    static constexpr std::string_view kClassPrefix = "0_fp_classification_";
    static constexpr std::string_view kNoClass = "0_fp_classification_none";

    std::string_view ask(FingerprintBlock* block, const char* key) const {
        const char* text = nullptr;
        table_.data_info_by_key(block, key, &text);
        return text != nullptr ? text : "";
    }

    [[nodiscard]] std::ostream& startLine() const {
        return std::cout << std::fixed << std::setprecision(2) << std::setw(8)
                         << file_.secondsRead() << " s  ";
    }

    // A transition is found up to two seconds after it has ended, so it has times of its own.
    void printTransition(FingerprintBlock* block, const char* kind, std::size_t offset) const {
        const void* record = nullptr;
        table_.block_fields(block, &record, nullptr, nullptr, nullptr, nullptr, nullptr);
        std::array<double, 2> seconds{};
        std::memcpy(seconds.data(), static_cast<const char*>(record) + offset, sizeof seconds);
        startLine() << "transition: " << kind << " change from " << seconds[0] << " to "
                    << seconds[1] << " s\n";
    }

    void describe(FingerprintBlock* block) {
        if (ask(block, ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE).starts_with('1')) {
            printTransition(block, "channel", kChannelTimesOffset);
        }
        if (ask(block, ZPSDK_DSP_DATAINFO_CONTENT_CHANGE).starts_with('1')) {
            printTransition(block, "content", kContentTimesOffset);
        }
        const std::string_view name = ask(block, ZPSDK_DSP_DATAINFO_CLASS);
        if (!name.empty() && name != class_) {
            class_ = name;
            startLine() << name.substr(kClassPrefix.size()) << '\n';
        }
        // Each line is for the reader as soon as its audio is read, even at the end of a pipe.
        if (outputError_ == 0 && !std::cout.flush()) {
            outputError_ = errno != 0 ? errno : EIO;
        }
    }

    const zpsdk_dsp_interface& table_;
    const AudioFile& file_;
    std::string class_{kNoClass};
    int outputError_ = 0;
};

}  // namespace

void printClasses(const Module& module, const Algorithm& algorithm, AudioFile& file) {
    Listener listener(module.table(), file);
    const Session session = module.classify(file.sampleRate(), file.channels(), Listener::receive,
                                            &listener, explainRefusal(algorithm, describe(file)));
    for (auto samples = file.read(kFramesPerWrite); !samples.empty();
         samples = file.read(kFramesPerWrite)) {
        std::uint8_t complete = 0;
        check(module.table().write_pcm(session.get(), samples.data(), samples.size_bytes(), 0,
                                       &complete),
              "The audio could not be classified");
        if (listener.outputError() != 0) {
            throw std::runtime_error(cannotWriteOutput(listener.outputError()));
        }
    }
    if (!listener.heardAnything()) {
        throw std::runtime_error(explainNoResult(algorithm, describe(file), 0) + ".");
    }
}

}  // namespace example
