// The containers of audio and video that may hold MPEG audio. MPEG audio has no magic, and its
// frames inside a container are broken by the container's own bytes: where zpdsp took them for an
// MP3, it would decode them with clicks, or misread them where the frames give the same length.
#include <algorithm>
#include <array>
#include <string_view>

#include "decoder.h"

namespace example {
namespace {

using namespace std::string_view_literals;

// The bytes that begin each: an MPEG program stream's pack header, Matroska's and WebM's EBML
// header, FLV, ASF, WTV, NUT, SWF (plain, zlib and LZMA), CAF, Wave64 and RF64. AVI is RIFF, which
// the WAV reader refuses.
constexpr std::array kMagics{
    "\0\0\1\xba"sv,
    "\x1a\x45\xdf\xa3"sv,
    "FLV\1"sv,
    "\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"sv,
    "\xb7\xd8\x00\x20\x37\x49\xda\x11\xa6\x4e\x00\x07\xe9\x5e\xad\x8d"sv,
    "nut/multimedia container\0"sv,
    "FWS"sv,
    "CWS"sv,
    "ZWS"sv,
    "caff\0\1"sv,
    "riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00"sv,
    "RF64"sv,
    "BW64"sv,
};

// QuickTime and ISO media (MP4, MOV, 3GP) begin with a box: its size, then its type, mostly
// "ftyp", though QuickTime may begin with another.
constexpr std::array kFirstBoxes{"ftyp"sv, "moov"sv, "mdat"sv, "wide"sv, "free"sv, "skip"sv};
constexpr std::size_t kBoxTypeOffset = 4;

// An MPEG transport stream is packets of 188 bytes that begin with 0x47, or of 192 with 4 bytes in
// front of each, as Blu-ray's M2TS, and a capture may begin inside one. Eight packets in a row that
// begin so come by chance in other bytes about once in 10^16; a short input has fewer.
constexpr unsigned char kTransportSync = 0x47;
constexpr std::array<std::size_t, 2> kTransportPackets{188, 192};
constexpr std::size_t kMostTransportPackets = 8;
constexpr std::size_t kFewestTransportPackets = 3;

bool beginsTransportStream(std::span<const unsigned char> head) {
    return std::ranges::any_of(kTransportPackets, [&](std::size_t packet) {
        for (std::size_t offset = 0; offset < packet && offset < head.size(); ++offset) {
            const std::size_t packets =
                std::min(kMostTransportPackets, (head.size() - offset) / packet);
            std::size_t synced = 0;
            while (synced < packets && head[offset + synced * packet] == kTransportSync) {
                ++synced;
            }
            if (packets >= kFewestTransportPackets && synced == packets) {
                return true;
            }
        }
        return false;
    });
}

}  // namespace

bool beginsContainer(Input& input) {
    const auto head = input.peek(kMostTransportPackets * kTransportPackets.back());
    const auto begun = [&](std::string_view magic) { return begins(head, magic); };
    const auto boxed = [&](std::string_view box) {
        return head.size() > kBoxTypeOffset && begins(head.subspan(kBoxTypeOffset), box);
    };
    return std::ranges::any_of(kMagics, begun) || std::ranges::any_of(kFirstBoxes, boxed) ||
           beginsTransportStream(head);
}

}  // namespace example
