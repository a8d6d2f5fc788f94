/*
 * Compresses a byte span into a caller's buffer with a single deflate call, so there is no refill
 * loop. zlib's working memory comes from the host through two callbacks, and zlib's answers pass
 * through codeOf before they are reported.
 */
#include "qelt/qelt_compression_zipglue.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "qelt/qelt_log.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_compression_zipglue", Package::compression};

ResultCode codeOf(int zlibResult) {
    switch (zlibResult) {
        case Z_VERSION_ERROR: return kSource.error(Reason::versionMismatch);
        case Z_BUF_ERROR: return kSource.error(Reason::bufferTooSmall);
        case Z_MEM_ERROR: return kSource.error(Reason::outOfMemory);
        case Z_DATA_ERROR: return kSource.error(Reason::corruptData);
        case Z_STREAM_ERROR: return kSource.error(Reason::invalidArgument);
        case Z_STREAM_END: return softCode(Package::compression, Reason::endOfStream);
        default: return kOk;
    }
}

}  // namespace

ResultCode deflateWhole(ByteSpan data, std::span<std::uint8_t> out, std::uint64_t& outSize) {
    // zlib counts room in uInt. Where that has 32 bits, a plain cast would turn a 4 GiB buffer
    // into 0, so larger buffers are cut to the maximum instead.
    const auto room =
        static_cast<uInt>(std::min<std::size_t>(out.size(), std::numeric_limits<uInt>::max()));
    z_stream stream{};
    stream.zalloc = [](void* /*opaque*/, uInt items, uInt size) {
        return hostAllocate(std::uint64_t{items} * size);
    };
    stream.zfree = [](void* /*opaque*/, void* memory) { hostFree(memory); };
    stream.next_in = const_cast<Bytef*>(data.data());  // zlib only reads it
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = room;

    if (const int started = deflateInit(&stream, Z_BEST_SPEED); started != Z_OK) {
        return report(kSource, codeOf(started));
    }
    const int finished = deflate(&stream, Z_FINISH);
    // With 100 bytes of room and 40 left over this gives 60. It is also set when the stream didn't
    // fit, but not when deflateInit fails.
    outSize = room - stream.avail_out;
    // Runs on success and failure alike to give the working memory back. Its own result counts
    // only for a finished stream: after an unfinished one zlib answers Z_DATA_ERROR, which would
    // hide the real cause.
    const int ended = deflateEnd(&stream);
    if (finished == Z_STREAM_END) {
        return report(kSource, codeOf(ended));
    }
    // Z_OK here means that the room ran out before the stream ended.
    return report(kSource, codeOf(finished == Z_OK ? Z_BUF_ERROR : finished));
}

}  // namespace zpsdk
