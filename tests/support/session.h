// Drives one algorithm's record through a framework session, as the interface table would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/session/session.h"
#include "support/signals.h"

namespace test {

constexpr zpsdk::AudioFormat kCdMono{kCdRate, zpsdk::SampleFormat::signed16, 1};
constexpr zpsdk::AudioFormat kCdStereo{kCdRate, zpsdk::SampleFormat::signed16, 2};

// Keeps the support library up for a scope.
class SupportLibrary {
public:
    SupportLibrary();
    ~SupportLibrary();
    SupportLibrary(const SupportLibrary&) = delete;
    SupportLibrary& operator=(const SupportLibrary&) = delete;
};

class Session {
public:
    Session(const zpsdk::AlgorithmInterface& record, const zpsdk::AudioFormat& audio);
    Session(const zpsdk::AlgorithmInterface& record, const zpsdk::FrameFormat& format);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    zpsdk::ResultCode write(zpsdk::ByteSpan data, std::uint64_t timestampUs = 0);

    // Stops at the first write that doesn't return kOk.
    zpsdk::ResultCode writeInPieces(zpsdk::ByteSpan data, std::size_t pieceSize);

    zpsdk::ResultCode end();

    // Makes `text` from all the blocks so far.
    zpsdk::ResultCode retrieve();

    // The answer, "(null)", or the code in hexadecimal as "0x9018000b".
    std::string info(const char* key);

    [[nodiscard]] zpsdk::FingerprintSession* get() const { return session_.get(); }

    // The block's data, in a form that compares and prints.
    [[nodiscard]] Bytes data(std::size_t block) const;

private:
    zpsdk::BlockReceiver receiver();

    SupportLibrary library_;
    const zpsdk::AlgorithmInterface& record_;
    zpsdk::SessionPtr session_;

public:
    zpsdk::ResultCode opened = zpsdk::kOk;  // the result of creating the session
    std::vector<zpsdk::BlockPtr> blocks;
    bool complete = false;  // as of the last write
    std::uint32_t endFlags = 0;
    std::string text;
};

// As Session::info, for a block's data information.
std::string dataInfo(FingerprintBlock& block, const char* key);

}  // namespace test
