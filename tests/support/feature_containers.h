// Reads FEX and CHR containers as docs/formats/ describes them, sharing no code with the library.
// It takes only what the writers may produce, and throws std::runtime_error for anything else.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/signals.h"

namespace test {

class ContainerCursor {
public:
    explicit ContainerCursor(const Bytes& bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::size_t left() const { return bytes_.size() - position_; }

    static void require(bool condition) {
        if (!condition) {
            throw std::runtime_error("malformed container");
        }
    }

    std::string take(std::size_t count) {
        // Checked before the position moves, so left() cannot wrap below zero.
        require(count <= left());
        position_ += count;
        return bytes_.substr(position_ - count, count);
    }

    void expect(std::string_view literal) { require(take(literal.size()) == literal); }

    std::uint32_t number(std::endian order, std::size_t size = 4) {
        const std::string digits = take(size);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Goes from the most significant byte down, so little-endian 34 12 gives 0x12 * 256 +
            // 0x34 = 0x1234.
            const char digit = digits[order == std::endian::big ? i : size - 1 - i];
            value = value * 256 + static_cast<std::uint8_t>(digit);
        }
        return value;
    }

    std::string fexBlock(std::string_view tag) {
        expect(tag);
        std::string body = take(number(std::endian::big));
        // Zeros fill the body up to a multiple of four and are not in its length: 6 bytes are
        // followed by 2, and 8 by none.
        expect(std::string((4 - body.size() % 4) % 4, '\0'));
        return body;
    }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

struct FexFeature {
    std::string parameters;
    Bytes data;
};

// By name.
inline std::map<std::string, FexFeature> readFex(const Bytes& container) {
    using namespace std::string_literals;
    ContainerCursor in(container);
    in.expect("FEX ");
    // The length leaves out the first eight bytes, the magic and itself.
    in.require(in.number(std::endian::big) == container.size() - 8);
    // The s suffix keeps the zero bytes inside the literal, where a plain C string would end.
    in.require(in.fexBlock("GPAR") == "VERS\0\1\1\0TUID"s + std::string(20, '\0'));

    std::map<std::string, FexFeature> features;
    while (in.left() != 0) {
        const std::string name = in.fexBlock("FNAM");
        // The map's last key is the name read before this one, so names must ascend strictly and
        // none can repeat.
        in.require(features.empty() || features.rbegin()->first < name);
        features[name].parameters = in.fexBlock("FPAR");
        const std::string data = in.fexBlock("FDAT");
        features[name].data.assign(data.begin(), data.end());
    }
    return features;
}

struct Chromagram {
    float sampleRate = 0;
    float seconds = 0;
    std::uint32_t hop = 0;
    std::uint32_t frameLength = 0;
    std::uint32_t usePowerSpectrum = 0;
    std::uint32_t normalized = 0;
    std::vector<std::vector<int>> frames;
};

inline Chromagram readChr(const Bytes& container) {
    ContainerCursor in(container);
    const auto next = [&] { return in.number(std::endian::little); };
    in.expect("CHR 1.2 ");
    in.require(next() == container.size());
    // Braces evaluate the calls from left to right, which keeps them in the order of the header's
    // fields.
    Chromagram chroma{
        std::bit_cast<float>(next()), std::bit_cast<float>(next()), next(), next(), next(), next()};
    in.require(next() == 0);
    const std::uint32_t bins = next();
    for (const std::uint32_t constant : {1, 4, 0}) {
        in.require(next() == constant);
    }
    chroma.frames.resize(next());
    // The header takes 64 bytes: eight of magic and version, then fourteen numbers of four bytes.
    in.require(next() == container.size() - 64);

    // Values are stored bin by bin, so with 3 frames the second value is bin 0 of frame 1; the
    // loops turn this into one row for each frame.
    for (std::uint32_t bin = 0; bin < bins; ++bin) {
        for (std::vector<int>& frame : chroma.frames) {
            frame.push_back(static_cast<std::int16_t>(in.number(std::endian::little, 2)));
        }
    }
    in.require(in.left() == 0);
    return chroma;
}

}  // namespace test
