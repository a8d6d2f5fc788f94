// Readers for the three byte formats of the QUOR family, as docs/formats/quor.md describes them.
// They share only the code table with the writers, and throw on anything malformed.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/engines/quor/code_table.h"
#include "support/signals.h"

namespace test {

using Words = std::vector<std::uint32_t>;

class QuorBitReader {
public:
    explicit QuorBitReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes.begin(), bytes.end()) {
        std::uint32_t value = 0;
        for (const auto& entry : zpsdk::quor::quor_vlc_default_table().codes) {
            // An entry's place in the table is the byte that its code stands for, so the counter
            // gives the value to decode to.
            byteOfCode_[{entry.length, entry.code}] = value++;
        }
    }

    std::uint32_t bits(unsigned count) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++position_) {
            // Bytes and values both fill from the lowest bit, so bytes 34 12 read as 16 bits give
            // 0x1234. Reading past the end throws, through at().
            value |= ((bytes_.at(position_ / 8) >> (position_ % 8)) & 1U) << i;
        }
        return value;
    }

    Words chain(std::size_t count) {
        Words values;
        while (values.size() < count) {
            // The first value is stored plainly; a later one is coded as its XOR with the value
            // before it: after 0x0f, a coded 0x01 gives 0x0e.
            values.push_back(values.empty() ? bits(32) : values.back() ^ codedWord());
        }
        return values;
    }

    // Skips the zero bits up to a multiple of `unit`, and demands that this is bit `expected`.
    void padTo(std::size_t unit, std::size_t expected) {
        // At position 13 with a unit of 8 this reads 3 bits, and at 16 none. The position is
        // compared after the padding has been read.
        if (bits((unit - position_ % unit) % unit) != 0 || position_ != expected) {
            throw std::runtime_error("the coded values end in the wrong place");
        }
    }

private:
    std::uint32_t codedWord() {
        std::uint32_t word = 0;
        for (unsigned shift = 0; shift < 32; shift += 8) {
            std::pair<unsigned, std::uint32_t> code{0, 0};
            // Adds one bit at a time, the first one lowest, until length and code together match
            // an entry. The length is part of the key because 0 and 00 are different codes.
            while (!byteOfCode_.contains(code)) {
                code.second |= bits(1) << code.first;
                ++code.first;
            }
            word |= byteOfCode_[code] << shift;
        }
        return word;
    }

    Bytes bytes_;
    std::size_t position_ = 0;
    std::map<std::pair<unsigned, std::uint32_t>, std::uint32_t> byteOfCode_;  // by length and code
};

struct QueryBlock {
    Words words;
    Words masks;  // of every third word
};

inline QueryBlock readQueryBlock(std::span<const std::uint8_t> bytes) {
    QuorBitReader reader(bytes);
    // Words 0, 3 and so on to 255 make 86 masks. Braces ensure that the words are read first.
    QueryBlock block{reader.chain(256), reader.chain(86)};
    reader.padTo(8, 8 * bytes.size());
    return block;
}

// Little-endian values of `size` bytes each.
inline Words readPlainValues(std::span<const std::uint8_t> bytes, unsigned size = 4) {
    QuorBitReader reader(bytes);
    Words values(bytes.size() / size);
    for (std::uint32_t& value : values) {
        value = reader.bits(8 * size);
    }
    return values;
}

struct TwoListRecord {
    Words header;
    Words first;
    Words second;
};

inline TwoListRecord readTwoListRecord(std::span<const std::uint8_t> bytes) {
    QuorBitReader reader(bytes);
    TwoListRecord record;
    while (record.header.size() < 7) {
        record.header.push_back(reader.bits(32));
    }
    // The seven header words end on a word boundary, so nothing is skipped and header[3] must be
    // 7.
    reader.padTo(32, 32 * std::size_t{record.header[3]});
    record.first = reader.chain(record.header[4]);
    // header[5] is the word at which the second list starts, after the padding of the first.
    reader.padTo(32, 32 * std::size_t{record.header[5]});
    record.second = reader.chain(record.header[6]);
    reader.padTo(32, 8 * bytes.size());
    return record;
}

inline Words unchained(Words values) {
    // Runs upwards because each step needs the restored value before it: 5, 1, 2 becomes 5, 4, 6.
    for (std::size_t i = 1; i < values.size(); ++i) {
        values[i] ^= values[i - 1];
    }
    return values;
}

inline Words readXorZip(std::span<const std::uint8_t> bytes, unsigned valueSize) {
    constexpr std::size_t kDigits = 8;
    // Eight hexadecimal digits give the size after decompression, and the zlib stream follows.
    Bytes plain(std::stoul(std::string(bytes.begin(), bytes.begin() + kDigits), nullptr, 16));
    uLongf size = plain.size();
    // Too large a result fails in uncompress, and too small a one shows in size.
    if (uncompress(plain.data(), &size, &bytes[kDigits], bytes.size() - kDigits) != Z_OK ||
        size != plain.size()) {
        throw std::runtime_error("not a zp-zip block");
    }
    return unchained(readPlainValues(plain, valueSize));
}

}  // namespace test
