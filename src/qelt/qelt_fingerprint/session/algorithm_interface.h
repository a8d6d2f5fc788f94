// The record through which the framework drives one algorithm.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/session/audio_format.h"
#include "qelt/qelt_fingerprint/session/codes.h"
#include "qelt/qelt_memory.h"
#include "qelt/qelt_xml.h"

// Callers of the interface table know this one by name, so it is global.
struct FingerprintBlock;

namespace zpsdk {

struct FingerprintSession;

using BlockList = std::span<FingerprintBlock* const>;

enum class AlgorithmKind : std::uint32_t {
    query = 1,
    fingerprint = 2,  // or features
    matcher = 3,
    classifier = 4,
    nameOnly = 5,
};

enum class FrameKind : std::uint32_t { unknown = 0, first = 1, second = 2 };

// What a frame session is opened with.
struct FrameFormat {
    SampleFormat sampleFormat = SampleFormat::unknown;
    FrameKind kind = FrameKind::unknown;
    std::uint64_t value = 0;
};

// Frames that were computed elsewhere.
struct Frames {
    const void* data = nullptr;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
};

// End flags.
constexpr std::uint32_t kEndedShort = 0x1;
constexpr std::uint32_t kEndedSilent = 0x2;

// Keys of get_info. The framework answers the first three itself.
constexpr const char* kNameKey = "qelt_fingerprint_alg_name";
constexpr const char* kVersionKey = "qelt_fingerprint_alg_version";
constexpr const char* kBuildKey = "qelt_fingerprint_alg_build";
constexpr const char* kMinBlocksKey = "qelt_fingerprint_min_blocks";
constexpr const char* kMaxBlocksKey = "qelt_fingerprint_max_blocks";
constexpr const char* kHopSizeKey = "qelt_fingerprint_hop_size";

// Keys of get_data_info that callers of the interface table can reach.
constexpr const char* kClassificationKey = "fp_data_info_classification";
constexpr const char* kChannelChangeKey = "fp_data_info_transition_cc_val";
constexpr const char* kContentChangeKey = "fp_data_info_transition_c2c_val";

// Any slot may be empty, and none may throw. The outputs of the write and end slots start as false
// and 0, so a slot sets only what it has to say.
struct AlgorithmInterface {
    std::uint32_t id;  // the internal id
    AlgorithmKind kind;

    // Once each per start-up of the framework. Only a record whose init succeeds is counted.
    ResultCode (*init)();
    ResultCode (*shutdown)();

    const char* (*get_name)();
    const char* (*get_version)();
    const char* (*get_build)();

    // These attach the adapter's state to the session. Destroy is also called after a failed
    // create.
    ResultCode (*create)(const AudioFormat& audio, std::uint32_t flags,
                         FingerprintSession* session);
    ResultCode (*create_frames)(const FrameFormat& format, FingerprintSession* session);
    ResultCode (*destroy)(FingerprintSession* session);

    // The audio that follows doesn't continue the audio so far.
    ResultCode (*discontinuity)(FingerprintSession* session);

    // Receives whole frames at any address: at most 1024, or exactly one hop if get_info names a
    // hop size. Every chunk of one write has that write's timestamp.
    ResultCode (*write_pcm)(FingerprintSession* session, ByteSpan data, std::uint64_t timestampUs,
                            bool& complete);
    ResultCode (*write_frames)(FingerprintSession* session, const Frames& frames,
                               std::uint64_t timestampUs, bool& complete);
    ResultCode (*write_data)(FingerprintSession* session, ByteSpan data, bool& complete);
    ResultCode (*end_of_write)(FingerprintSession* session, std::uint32_t& endFlags);

    // A text given by pointer is static or belongs to the session or the block.
    ResultCode (*get_info)(FingerprintSession* session, const char* key, const char*& text);
    ResultCode (*get_data_info)(const FingerprintBlock* block, const char* key, HostText& text);
    ResultCode (*get_block_info)(const FingerprintBlock* block, const char* key, const char*& text);

    ResultCode (*build_output)(FingerprintSession* session, BlockList blocks, HostText& text);
    ResultCode (*build_output2)(FingerprintSession* session, BlockList blocks, const char* option,
                                HostText& text, std::uint64_t& size);

    // The algorithm's share of fingerprint_write_query_xml.
    ResultCode (*write_block_xml)(const FingerprintBlock* block, XmlPtr& element);
    ResultCode (*write_header_xml)(FingerprintSession* session, XmlElement& root);

    // For a block whose private data owns more than its own bytes.
    ResultCode (*free_private)(FingerprintBlock* block);
};

// An empty slot is an operation that the algorithm doesn't support.
template <typename Slot, typename... Arguments>
ResultCode callSlot(Slot slot, Arguments&&... arguments) {
    return slot != nullptr ? slot(arguments...) : kUnsupported;
}

// The short name that performance lines use for an internal id.
const char* qelt_fingerprint_code_name(std::uint32_t internalId);

}  // namespace zpsdk
