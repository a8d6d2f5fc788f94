// The module's C interface with C++ ownership. Failures throw a std::runtime_error whose message is
// a sentence for the user.
#pragma once

#include <zpsdk/dsp.h>
#include <zpsdk/dsp_interface.h>

#include <cstdint>
#include <memory>
#include <string>

namespace example {

// Throws "<problem> (result 0x...).", always or unless the result is success. Where the module
// succeeded, as for audio that it found silent, the sentence names no code.
[[noreturn]] void fail(zpsdk_result result, const std::string& problem);
void check(zpsdk_result result, const std::string& problem);

using Stream = std::unique_ptr<DspFeatureHandle, zpsdk_result (*)(DspFeatureHandle*)>;
using Session = std::unique_ptr<DspInterfaceHandle, zpsdk_result (*)(DspInterfaceHandle*)>;

// Keeps the module initialised, with the host that comes with it.
class Module {
public:
    Module();
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    [[nodiscard]] const zpsdk_dsp_interface& table() const { return *table_; }

    // Both are for 16-bit samples. `refusal` is the problem to report if the call fails.
    [[nodiscard]] Stream begin(const char* algorithm, std::uint32_t sampleRate,
                               std::uint32_t channels, const std::string& refusal) const;
    [[nodiscard]] Session classify(std::uint32_t sampleRate, std::uint32_t channels,
                                   zpsdk_dsp_block_callback callback, void* userData,
                                   const std::string& refusal) const;

private:
    void* user_ = nullptr;
    const zpsdk_dsp_interface* table_ = nullptr;
};

}  // namespace example
