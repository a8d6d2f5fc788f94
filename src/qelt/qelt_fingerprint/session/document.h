// The two XML documents in which results are returned, and the elements that adapters add to them.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/session/session.h"

namespace zpsdk {

// The build_output slot of the query algorithms: "ZPFPX_FP_QUERY", with one "FP_BLOCK" per block.
ResultCode fingerprint_write_query_xml(FingerprintSession* session, BlockList blocks,
                                       HostText& text);

// An "FP_BLOCK" whose COUNT is the number of whole elements of `elementSize` bytes.
ResultCode fingerprint_write_fp_block_xml(const FingerprintBlock* block, XmlPtr& element,
                                          std::uint64_t elementSize);

// The root "FINGERPRINT". A time of 0 is left out.
ResultCode fingerprint_create_document_xml(const FingerprintSession* session, XmlPtr& root,
                                           std::uint64_t computeMs, std::uint64_t totalMs);

// Appends "AUDIO". What is 0 in the format is left out.
ResultCode fingerprint_add_audio_xml(const AudioFormat& audio, std::uint32_t offsetMs,
                                     std::uint32_t durationMs, XmlElement& parent);

void qelt_fingerprint_base64_free_callback(char* text);

// The following throw a Failure or std::bad_alloc.

// An "FP_BLOCK" that holds `data` in Base64.
XmlPtr makeFpBlockElement(ByteSpan data, std::uint64_t count);

// Appends a "DATA" element that holds `data` in Base64.
void addBase64Data(XmlElement& parent, ByteSpan data, std::uint64_t count);

// On one line.
HostText renderDocument(const XmlElement& root, bool declaration = true);

}  // namespace zpsdk
