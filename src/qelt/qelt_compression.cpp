/*
 * Packs data into a block that starts with its original size as eight hex digits, followed by the
 * deflated stream. Compressing and freeing both need the module to be initialised. The block comes
 * from the host allocator and belongs to the caller once compression succeeds. Each compression is
 * timed and logged, whether it succeeds or not.
 */
#include "qelt/qelt_compression.h"

#include <limits>

#include "qelt/qelt_compression_zipglue.h"
#include "qelt/qelt_format.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_modules.h"
#include "qelt/qelt_string.h"
#include "qelt/qelt_time.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_compression", Package::compression};
constexpr ResultCode kInvalidArgument = kSource.error(Reason::invalidArgument);
constexpr std::uint64_t kSizeDigits = 8;

void requireModule() {
    require(qelt_compression_is_initialized() != 0, kSource.error(Reason::notInitialized));
}

void compressZip(ByteSpan data, std::uint8_t*& outBlock, std::uint64_t& outSize) {
    // A larger size would not fit the eight digits.
    require(data.size() <= std::numeric_limits<std::uint32_t>::max(), kInvalidArgument);
    // Enough for data that deflate can only store.
    const std::uint64_t streamRoom = data.size() + 13 + data.size() / 1000;
    const std::uint64_t capacity = kSizeDigits + streamRoom + 1;
    // Held by an owner until the end, so a failing deflate doesn't leak it.
    HostPtr<std::uint8_t> block(HostAllocator<std::uint8_t>().allocate(capacity));
    zpsdk_manager_memset(block.get(), 0, capacity);

    // Must come before the deflate: the terminating NUL lands on the stream's first byte and is
    // then overwritten. 300 bytes give "0000012c".
    qelt_string_snprintf(reinterpret_cast<char*>(block.get()), capacity, "%08x",
                         static_cast<std::uint32_t>(data.size()));
    std::uint64_t streamSize = 0;
    requireOk(deflateWhole(data, {block.get() + kSizeDigits, streamRoom}, streamSize));
    // Counts what was written, not the capacity.
    outSize = kSizeDigits + streamSize;
    outBlock = block.release();
}

}  // namespace

ResultCode qelt_compression_compress(const char* type, ByteSpan data, std::uint8_t** outBlock,
                                     std::uint64_t* outSize) {
    const PerformanceCounter counter;
    const ResultCode code = catchingFailures(kSource, [&] {
        requireModule();
        require(!data.empty() && outBlock != nullptr && outSize != nullptr &&
                    !qelt_string_is_empty(type),
                kInvalidArgument);
        require(qelt_string_equal(type, kZipCompression, true),
                kSource.error(Reason::unknownCompression));
        compressZip(data, *outBlock, *outSize);
    });
    // Outside the guarded part, so `type` may still be null here.
    counter.log(kSource, "compress", data.size(), code, type != nullptr ? type : "");
    return code;
}

ResultCode qelt_compression_free(std::uint8_t* block) {
    return catchingFailures(kSource, [&] {
        // Without the module the block is not freed, so blocks have to be given back before it is
        // shut down.
        requireModule();
        hostFree(block);
        return kOk;
    });
}

}  // namespace zpsdk
