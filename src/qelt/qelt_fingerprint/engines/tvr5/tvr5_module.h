// One stream: it takes PCM, runs the analysis and keeps the records. No operation throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "qelt/qelt_fingerprint/engines/tvr5/settings.h"

namespace zpsdk::tvr5 {

struct Tvr5ControlRecord;

class TVR5Module {
public:
    TVR5Module(const Tvr5Settings& settings, Status& status);
    virtual ~TVR5Module();
    TVR5Module(const TVR5Module&) = delete;
    TVR5Module& operator=(const TVR5Module&) = delete;

    // Takes whole samples at any address, and ignores bytes beyond the last one. Records carry no
    // time, so once there was no memory for one, every write fails until the next reset.
    Status write(std::span<const std::uint8_t> data);

    // Writes one to three seconds of silence, on every call, since the records lag the audio.
    Status endOfWrite();

    // In bytes.
    [[nodiscard]] std::size_t getOutputSize() const;

    // Copies as many records as fit, and keeps them. There must be one at least, and the buffer
    // must be no larger than the output.
    [[nodiscard]] Status getOutput(std::span<std::uint8_t> buffer) const;

    // Drops all audio and records, and keeps the settings.
    Status reset();

private:
    Status init();
    void release();
    [[nodiscard]] Status checkWritable() const;

    Tvr5Settings settings_;
    std::unique_ptr<Tvr5ControlRecord> control_;  // null if init failed
};

// The edition of the engine that tvr5_create makes.
class TVR5ModuleE final : public TVR5Module {
public:
    using TVR5Module::TVR5Module;
};

}  // namespace zpsdk::tvr5
