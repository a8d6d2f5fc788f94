/*
 * Collects features with their frames and serialises them as nested tagged blocks. The same
 * writing functions run against a counting writer and then against the real buffer, so the size
 * and the content come from one description of the format. They must therefore write the same
 * number of bytes on every run.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_fex_container.h"

#include <array>
#include <new>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"

namespace axtr {
namespace {

using avfc::asBytes;
using avfc::ByteWriter;
using Features = std::map<std::string, CFexFeature>;

constexpr std::size_t kBlockAlignment = 4;
constexpr std::array<std::uint8_t, 4> kVersion{0, 1, 1, 0};
constexpr std::array<std::uint8_t, 20> kNoTrackId{};

// A block is a tag, the length of its body, the body, and padding that the length doesn't count.
// `writeBody` runs twice, the first time to measure.
template <typename WriteBody>
void writeBlock(ByteWriter& out, std::string_view tag, const WriteBody& writeBody) {
    // The length comes before the body, so it has to be known first. Nested blocks are measured
    // again at every level, so a body may run many times and must have no side effects.
    ByteWriter counter = ByteWriter::counter();
    writeBody(counter);

    out.writeBytes(asBytes(tag));
    out.write(static_cast<std::uint32_t>(counter.size()));
    writeBody(out);
    // "FNAM" with "ase_mp7" takes 4 + 4 + 7 = 15 bytes and gets one more, while its length says 7.
    // The padding of inner blocks does count towards the outer length. Tags must have four
    // characters: tag and length then fill 8 bytes, and a body is padded alike whether counted
    // from 0 or written further on.
    while (out.size() % kBlockAlignment != 0) {
        out.write(std::uint8_t{0});
    }
}

void writeTextBlock(ByteWriter& out, std::string_view tag, std::string_view text) {
    writeBlock(out, tag, [&](ByteWriter& body) { body.writeBytes(asBytes(text)); });
}

// These fields have a fixed size and carry no length of their own: 4 + 4 + 4 + 20 = 32 bytes.
void writeGeneralParameters(ByteWriter& out) {
    out.writeBytes(asBytes("VERS"));
    out.writeBytes(kVersion);
    out.writeBytes(asBytes("TUID"));
    out.writeBytes(kNoTrackId);
}

void writeFeature(ByteWriter& out, std::string_view name, const CFexFeature& feature) {
    writeTextBlock(out, "FNAM", name);
    writeTextBlock(out, "FPAR", feature.parameters);
    // Chunks are joined without a mark between them or a row width. A feature without frames still
    // gets this block, with length 0.
    writeBlock(out, "FDAT", [&](ByteWriter& body) {
        for (const CFeatureChunk& chunk : feature.chunks) {
            body.writeBytes(chunk.getData());
        }
    });
}

void writeContainer(ByteWriter& out, const Features& features) {
    writeBlock(out, "FEX ", [&](ByteWriter& body) {
        writeBlock(body, "GPAR", writeGeneralParameters);
        // The map sorts by name, so the order in which features were prepared doesn't affect the
        // output.
        for (const auto& [name, feature] : features) {
            writeFeature(body, name, feature);
        }
    });
}

}  // namespace

EAXtrResult CFexContainer::addFeature(const std::string& name, const std::string& parameters) {
    // An existing feature keeps its parameters and chunks.
    const bool added = features_.try_emplace(name, CFexFeature{.parameters = parameters}).second;
    return added ? EAXtrResult::success : EAXtrResult::alreadyPresent;
}

EAXtrResult CFexContainer::addChunk(const std::string& name, const void* data,
                                    std::size_t bytesPerRow, std::size_t rows) {
    const auto entry = features_.find(name);
    if (entry == features_.end()) {
        return EAXtrResult::notPresent;
    }
    entry->second.chunks.emplace_back(data, bytesPerRow, rows);
    return EAXtrResult::success;
}

EAXtrResult CFexContainer::serialize() {
    ByteWriter counter = ByteWriter::counter();
    writeContainer(counter, features_);

    try {
        // Sized in full before the writer is set up on it. If this fails, the features are
        // untouched.
        data_.resize(counter.size());
    } catch (const std::bad_alloc&) {
        return EAXtrResult::outOfMemory;
    }
    ByteWriter out(data_);
    writeContainer(out, features_);
    return EAXtrResult::success;
}

}  // namespace axtr
