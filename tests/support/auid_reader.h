// Reads an AUID container as docs/formats/auid.md describes it, sharing no code with the library.
// It takes only what the writer may produce, and throws std::runtime_error for anything else.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct AuidFeature {
    std::string name;
    std::uint16_t id = 0;
    std::string type;        // "uchr", "shrt", "usht", "int", "uint" or "flt"
    std::string storedType;  // the same, except that quantised floats are stored as "uchr"
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    double msPerRow = 0;                        // 0 when the parameter is missing
    std::map<std::string, std::string> params;  // "msPerRow" among them
    std::map<std::string, int> intParams;
    std::string quantBlock;
    std::vector<double> values;  // as stored, row by row

    // Row-major: with 3 columns, at(2, 1) is values[7]. The bounds check covers the whole matrix,
    // so a col past cols reads from a later row.
    double at(std::size_t row, std::size_t col) const { return values.at(row * cols + col); }
};

struct AuidFrame {
    std::string tag;
    std::string data;
};

struct Auid {
    std::vector<AuidFrame> frames;      // all of them, in order
    std::vector<AuidFeature> features;  // the "FeatObj" frames, decoded

    const AuidFeature& feature(std::string_view name) const {
        for (const AuidFeature& candidate : features) {
            if (candidate.name == name) {
                return candidate;
            }
        }
        throw std::runtime_error("AUID: no feature " + std::string(name));
    }
};

namespace auid {

inline void require(bool condition, std::string_view what) {
    if (!condition) {
        throw std::runtime_error("AUID: bad " + std::string(what));
    }
}

// Reads from the front of a view and shortens it. It owns no bytes, so they must outlive it, and a
// copy reads ahead without moving the original.
struct Cursor {
    std::string_view rest;

    std::string bytes(std::size_t count) {
        // substr would quietly return fewer bytes, so the length is checked first.
        require(count <= rest.size(), "length");
        std::string taken(rest.substr(0, count));
        rest.remove_prefix(count);
        return taken;
    }

    std::uint32_t number(std::size_t size) {
        std::uint32_t value = 0;
        for (const char byte : bytes(size)) {
            // Big-endian: 01 02 gives 1 * 256 + 2 = 258.
            value = value * 256 + static_cast<std::uint8_t>(byte);
        }
        return value;
    }

    std::uint32_t vlq() {
        // A leading 0x80 would add only zero bits, so refusing it leaves one encoding for each
        // value.
        require(!rest.starts_with('\x80'), "padding of a VLQ");
        std::uint32_t value = 0;
        // Seven bits a byte, with the top bit set on all but the last: 81 05 gives 1 * 128 + 5 =
        // 133. The starting 128 only lets the loop begin.
        for (std::uint32_t byte = 128; byte >= 128;) {
            byte = number(1);
            value = value * 128 + byte % 128;
        }
        return value;
    }

    std::string text() { return bytes(number(1)); }

    // Moves past the literal if it comes next.
    bool skip(std::string_view literal) {
        return rest.starts_with(literal) && bytes(literal.size()) == literal;
    }

    void expectLengthOfRest() {
        const std::uint32_t length = vlq();
        // Measured after the length's own bytes are gone, so the block must reach the exact end of
        // the container.
        require(length == rest.size(), "block length");
    }
};

// Reads a count of groups, then for each group a type, a count of entries, and the keys and values
// of those entries.
inline void readParams(Cursor& in, AuidFeature& feature) {
    for (auto maps = in.number(1); maps > 0; --maps) {
        const std::string type = in.text();
        for (auto entries = in.number(1); entries > 0; --entries) {
            const std::string key = in.text();
            const std::string value = in.bytes(in.vlq());
            if (type == "string") {
                feature.params[key] = value;
            } else {
                require(type == "int" && value.size() == 4, "parameter");
                feature.intParams[key] = static_cast<int>(Cursor{value}.number(4));
            }
        }
    }
    if (feature.params.contains("msPerRow")) {
        feature.msPerRow = std::stod(feature.params["msPerRow"]);
    }
}

inline double readElement(Cursor& in, std::string_view type) {
    if (type == "uchr") {
        return in.number(1);
    }
    if (type == "usht") {
        return in.number(2);
    }
    if (type == "shrt") {
        // The cast restores the sign: ff fe is 65534 and becomes -2.
        return static_cast<std::int16_t>(in.number(2));
    }
    if (type == "uint") {
        return in.number(4);
    }
    if (type == "int") {
        return static_cast<std::int32_t>(in.number(4));
    }
    require(type == "flt", "element type");
    return std::bit_cast<float>(in.number(4));
}

inline void readMatrix(Cursor& in, AuidFeature& feature) {
    require(in.skip("\3MAT\n"), "matrix magic");
    feature.storedType = in.bytes(4);
    // The stored type takes four bytes, so flt comes with a zero byte that is dropped.
    if (feature.storedType.ends_with('\0')) {
        feature.storedType.pop_back();
    }
    require(in.skip("bin\n"), "matrix form");
    feature.rows = in.number(4);
    feature.cols = in.number(4);
    // There is no end mark: elements run to the end of the stream, so the matrix has to be its
    // last block.
    while (!in.rest.empty()) {
        feature.values.push_back(readElement(in, feature.storedType));
    }
    require(feature.values.size() == std::size_t{feature.rows} * feature.cols, "matrix shape");
}

}  // namespace auid

inline AuidFeature readFeatureStream(std::string_view stream) {
    auid::Cursor in{stream};
    AuidFeature feature;
    auid::require(in.number(2) == 3, "stream version");
    feature.id = static_cast<std::uint16_t>(in.number(2));
    feature.name = in.text();
    feature.type = in.text();
    // The 5 is the length byte of the name. A block that is absent leaves its fields at their
    // defaults.
    if (in.skip("\5Param")) {
        auid::readParams(in, feature);
    }
    if (in.skip("\5Quant")) {
        // The length counts its own four bytes, so it is read through a copy and quantBlock begins
        // with it: 12 means the length and 8 bytes more.
        feature.quantBlock = in.bytes(auid::Cursor(in).number(4));
    }
    auid::readMatrix(in, feature);
    return feature;
}

inline Auid readAuid(std::string_view container) {
    auid::Cursor in{container};
    auid::require(in.skip("AUID") && in.number(4) == 5, "header");
    in.expectLengthOfRest();
    auid::require(in.vlq() == 0 && in.skip("META"), "META header");
    in.expectLengthOfRest();
    Auid result;
    while (!in.rest.empty()) {
        // Braced initialisers run in order, so the tag is read before the length and the data.
        const AuidFrame frame{.tag = in.text(), .data = in.bytes(in.vlq())};
        result.frames.push_back(frame);
        if (frame.tag == "FeatObj") {
            result.features.push_back(readFeatureStream(frame.data));
        }
    }
    return result;
}

inline Auid readAuid(std::span<const std::uint8_t> container) {
    return readAuid(std::string(container.begin(), container.end()));
}

}  // namespace test
