// Tagged frames, and the writer that makes a META block and an AUID container of a list of them
// (docs/formats/auid.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace avfc {

constexpr int kTimeTagId = 11;
constexpr int kFeatureObjectTagId = 12;

}  // namespace avfc

// "_inv_tag_" for an id that has no tag.
std::string_view getMetaTagName(int id);

class CMetaFrameBase {
public:
    virtual ~CMetaFrameBase() = default;

    // Copies the tag and the data, and returns the frame's own data. With null data the caller
    // fills that in.
    virtual std::span<std::uint8_t> set(std::string_view newTag, std::size_t dataLength,
                                        const std::uint8_t* newData) = 0;
};

struct SMetaFrame : CMetaFrameBase {
    std::span<std::uint8_t> set(std::string_view newTag, std::size_t dataLength,
                                const std::uint8_t* newData) override;

    std::string tag;
    std::vector<std::uint8_t> data;
};

// The writers leave it to the caller to check the state of the stream. A tag or a length that its
// field can't hold throws FeatureObjException.
struct MetaFrameList {
    // Becomes a copy of the source, which may be this list's own frames, without the frames of one
    // tag. Returns the number of frames.
    std::size_t copyFramesExcept(std::span<const SMetaFrame> source, int tagId);

    // The index of the first frame with this tag from `start` on, or -1.
    std::ptrdiff_t findFrame(std::string_view tag, std::size_t start = 0) const;

    void removeFrames(std::string_view tag);

    // The size of the META block, and on request that of its length field.
    std::uint64_t getMetaSize(std::size_t* lengthFieldSize = nullptr) const;

    // Returns 0. Without frames it complains on the standard error stream and returns 1.
    int writeMeta(std::ostream& out) const;

    // Returns 0. Without frames it throws a std::string.
    int writeAuid(std::ostream& out) const;

    std::vector<SMetaFrame> frames;
};
