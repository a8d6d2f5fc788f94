/*
 * Builds lists of tagged frames and writes them as a META block, alone or inside an AUID
 * container. Lengths precede the data that they cover, so the writers first add up the payload
 * with payloadSize and then stream the frames in list order. That sum and the loop in writeMeta
 * must describe the same layout.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/meta_frames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/vlq.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kMetaMagic = "META";
// The suffix keeps the zero bytes: all 8 are written, where a plain C string would end after
// "AUID".
constexpr std::string_view kAuidMagicAndVersion = "AUID\0\0\0\5"sv;

// The position is the id, so kTimeTagId, 11, has to find "TIME" and kFeatureObjectTagId, 12,
// "FeatObj". A tag inserted before them would shift both.
constexpr std::array<std::string_view, 17> kTagNames = {
    "TPE1", "TIT2", "TALB", "Tuid",    "Cuid",  "dsig",  "TDOR",  "TSRC", "TDTG",
    "TLEN", "TSCR", "TIME", "FeatObj", "ATPE1", "ATIT2", "ATUID", "IPINF"};

std::uint64_t payloadSize(std::span<const SMetaFrame> frames) {
    std::uint64_t size = 0;
    for (const SMetaFrame& frame : frames) {
        // A "TIME" frame with 8 bytes of data counts 1 + 4 + 1 + 8 = 14.
        size += 1 + avfc::oneByteField(frame.tag.size());
        size += vlqSize(frame.data.size()) + frame.data.size();
    }
    return size;
}

// Unformatted, so that the stream's field width has no say.
void writeText(std::ostream& out, std::string_view text) {
    out.write(text.data(), std::ssize(text));
}

}  // namespace

std::string_view getMetaTagName(int id) {
    return id >= 0 && id < std::ssize(kTagNames) ? kTagNames[id] : "_inv_tag_";
}

std::span<std::uint8_t> SMetaFrame::set(std::string_view newTag, std::size_t dataLength,
                                        const std::uint8_t* newData) {
    // The new bytes are complete before the old ones go, so newData may point into this frame's
    // own data. Null leaves zeros.
    std::vector<std::uint8_t> bytes(dataLength);
    if (newData != nullptr) {
        std::copy_n(newData, dataLength, bytes.begin());
    }
    tag = newTag;
    data = std::move(bytes);
    return data;
}

std::size_t MetaFrameList::copyFramesExcept(std::span<const SMetaFrame> source, int tagId) {
    std::vector<SMetaFrame> kept;
    std::ranges::remove_copy(source, std::back_inserter(kept), getMetaTagName(tagId),
                             &SMetaFrame::tag);
    frames = std::move(kept);
    return frames.size();
}

std::ptrdiff_t MetaFrameList::findFrame(std::string_view tag, std::size_t start) const {
    for (std::size_t i = start; i < frames.size(); ++i) {
        if (frames[i].tag == tag) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

void MetaFrameList::removeFrames(std::string_view tag) {
    // Frames move while the tag is compared, so it must not be a view of a tag in this list.
    std::erase_if(frames, [tag](const SMetaFrame& frame) { return frame.tag == tag; });
}

std::uint64_t MetaFrameList::getMetaSize(std::size_t* lengthFieldSize) const {
    const std::uint64_t payload = payloadSize(frames);
    if (lengthFieldSize != nullptr) {
        *lengthFieldSize = vlqSize(payload);
    }
    return kMetaMagic.size() + vlqSize(payload) + payload;
}

int MetaFrameList::writeMeta(std::ostream& out) const {
    if (frames.empty()) {
        std::fputs("ERROR no meta data to write!\n", stderr);
        std::fflush(stderr);
        return 1;
    }
    // Computed before the first output, so a tag too long for its length byte throws with nothing
    // written, and the cast below can't cut a length short.
    const std::uint64_t payload = payloadSize(frames);
    writeText(out, kMetaMagic);
    writeVlq(out, payload);
    for (const SMetaFrame& frame : frames) {
        out.put(static_cast<char>(frame.tag.size()));
        writeText(out, frame.tag);
        writeVlq(out, frame.data.size());
        writeText(out, avfc::asText(frame.data));
    }
    return 0;
}

int MetaFrameList::writeAuid(std::ostream& out) const {
    if (frames.empty()) {
        throw std::string("no data to write!");
    }
    // The length covers the zero written after it and the whole META block: for a block of 19
    // bytes it is 20.
    const std::uint64_t length = vlqSize(0) + getMetaSize();
    writeText(out, kAuidMagicAndVersion);
    writeVlq(out, length);
    writeVlq(out, 0);
    return writeMeta(out);
}
