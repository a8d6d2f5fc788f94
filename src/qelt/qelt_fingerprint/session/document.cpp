/*
 * Builds the XML in which results leave the framework. A query document wraps elements that the
 * adapter's record writes for each block, while a "FINGERPRINT" root carries the algorithm's
 * identity and times and is then filled by its caller with audio and data elements. Base64 content
 * for both kinds goes through one helper that hands the encoded text over to the element. The
 * functions that return a ResultCode turn thrown failures into codes, and they assign their output
 * last, so a failure leaves the caller's pointer as it was.
 */
#include "qelt/qelt_fingerprint/session/document.h"

#include <array>
#include <utility>

#include "qelt/qelt_base64.h"
#include "qelt/qelt_format.h"
#include "qelt/qelt_guard.h"

namespace zpsdk {
namespace {

// An element without a value. Throws std::bad_alloc.
XmlPtr emptyElement(const char* name) {
    return requireMemory(qelt_xml_create_element(name, nullptr));
}

// Encodes first and creates the element second, so that the text still has an owner here if
// creating the element throws.
XmlPtr makeBase64Element(const char* name, ByteSpan data) {
    Owned<char, qelt_base64_free> text;
    std::uint64_t length = 0;
    requireOk(qelt_base64_encode(data, OutPtr(text), &length, true));
    XmlPtr element = emptyElement(name);
    // The element takes the text over together with the callback that frees it, hence the release.
    // Keeping ownership here as well would free the text twice.
    qelt_xml_set_value(element.get(), text.release(), qelt_fingerprint_base64_free_callback);
    requireOk(qelt_xml_set_attr(element.get(), "TYPE", "BINARY"));
    return element;
}

// The attribute is written from 32 bits, so the range is 0 to 4,294,967,295.
void setNumber(XmlElement& element, const char* attribute, std::uint64_t value) {
    requireOk(qelt_xml_set_attr_uint(&element, attribute, static_cast<std::uint32_t>(value)));
}

// The value shares the 32-bit range of setNumber, which in milliseconds is a little over 49 days.
void addMilliseconds(XmlElement& parent, const char* name, std::uint64_t value) {
    // Borrowed from the parent to set the unit on it; nothing here releases it.
    XmlElement* child = nullptr;
    requireOk(qelt_xml_add_child_uint(&parent, name, static_cast<std::uint32_t>(value), &child));
    requireOk(qelt_xml_set_attr(child, "UNITS", "ms"));
}

// ORDINAL is the place in this list, counted from 1, and IDENT is the number the session gave the
// block. Blocks with sequences 4 and 7 thus get ORDINAL 1 and 2 but IDENT 4 and 7.
XmlPtr makeBlockList(const AlgorithmInterface& record, BlockList blocks) {
    XmlPtr list = emptyElement("FP_BLOCKS");
    setNumber(*list, "COUNT", blocks.size());
    std::uint64_t ordinal = 0;
    for (const FingerprintBlock* block : blocks) {
        // Checked before the adapter sees the block, because its slot takes the pointer as it is.
        // A bad entry abandons the whole list, and the elements made so far go with it.
        requireBlock(block);
        XmlPtr element;
        // The adapter creates the element and its content; the two numbers are added afterwards so
        // that they are uniform across algorithms.
        requireOk(record.write_block_xml(block, element));
        setNumber(*element, "ORDINAL", ++ordinal);
        setNumber(*element, "IDENT", block->sequence);
        requireOk(qelt_xml_add_child(list.get(), std::move(element)));
    }
    return list;
}

// Writes one counter record with its fields parted by bars. The time is logged in microseconds
// although it arrives in whole milliseconds: 12 becomes 12000.
void logComputeTime(const AlgorithmInterface& record, std::uint64_t computeMs) {
    // Room for 63 characters and the NUL; a longer algorithm name is cut by the bounded print.
    std::array<char, 64> operation{};
    qelt_string_snprintf(operation.data(), operation.size(), "feature processing %s",
                         qelt_fingerprint_code_name(record.id));
    logLine(__LINE__, kFrameworkSource.name, ZPSDK_LOG_TRACE, areaCode(Package::counters),
            "%s|%10u|%s|%u|0x%08X|%s", "CNT",
            static_cast<std::uint32_t>(computeMs * kMicrosecondsPerMs), operation.data(), 0U, kOk,
            "");
}

}  // namespace

// Needs at least one block, and a record that can write blocks as XML; both are checked before any
// element is made.
ResultCode fingerprint_write_query_xml(FingerprintSession* session, BlockList blocks,
                                       HostText& text) {
    return catchingFailures(kFrameworkSource, [&] {
        require(!blocks.empty(), kInvalidArgument);
        requireSession(session);
        const AlgorithmInterface& record = *session->record;
        require(record.write_block_xml != nullptr, kUnsupported);

        const XmlPtr root = emptyElement("ZPFPX_FP_QUERY");
        requireOk(qelt_xml_set_attr(root.get(), "VERSION", "1.0"));
        requireOk(qelt_xml_set_value_by_path(root.get(), "ALGORITHM/NAME", record.get_name()));
        requireOk(
            qelt_xml_set_value_by_path(root.get(), "ALGORITHM/VERSION", record.get_version()));
        requireOk(qelt_xml_add_child(root.get(), makeBlockList(record, blocks)));
        // The header slot is optional. It runs last, so the adapter finds the algorithm's name and
        // version and the block list already in the root.
        if (record.write_header_xml != nullptr) {
            requireOk(record.write_header_xml(session, *root));
        }
        text = renderDocument(*root);
    });
}

// The division drops a remainder: 100 bytes in elements of 8 give a COUNT of 12, yet all 100 bytes
// are encoded. An elementSize of 0 is refused before it can divide.
ResultCode fingerprint_write_fp_block_xml(const FingerprintBlock* block, XmlPtr& element,
                                          std::uint64_t elementSize) {
    return catchingFailures(kFrameworkSource, [&] {
        require(block != nullptr && !block->data.empty() && elementSize != 0, kInvalidArgument);
        element = makeFpBlockElement(block->data, block->data.size() / elementSize);
    });
}

ResultCode fingerprint_create_document_xml(const FingerprintSession* session, XmlPtr& root,
                                           std::uint64_t computeMs, std::uint64_t totalMs) {
    return catchingFailures(kFrameworkSource, [&] {
        requireSession(session);
        const AlgorithmInterface& record = *session->record;
        XmlPtr element = emptyElement("FINGERPRINT");
        for (const auto& [attribute, slot] : {std::pair{"ALG", record.get_name},
                                              {"VERSION", record.get_version},
                                              {"BUILD", record.get_build}}) {
            // All three texts are required here, so a record without one of these slots gets no
            // document.
            require(slot != nullptr, kUnsupported);
            requireOk(qelt_xml_set_attr(element.get(), attribute, slot()));
        }
        // The compute time is logged just when it is also reported, so a time below one
        // millisecond, which arrives as 0, leaves neither trace.
        if (computeMs != 0) {
            logComputeTime(record, computeMs);
            addMilliseconds(*element, "COMP_TIME", computeMs);
        }
        if (totalMs != 0) {
            addMilliseconds(*element, "TOTAL_TIME", totalMs);
        }
        root = std::move(element);
    });
}

ResultCode fingerprint_add_audio_xml(const AudioFormat& audio, std::uint32_t offsetMs,
                                     std::uint32_t durationMs, XmlElement& parent) {
    return catchingFailures(kFrameworkSource, [&] {
        XmlPtr element = emptyElement("AUDIO");
        // The sample size is given in bits, so 2 bytes per sample become 16. For a frame session,
        // whose format is all zero, the three are skipped and "AUDIO" holds just its offset and
        // duration.
        for (const auto& [name, value] : {std::pair{"CHANNELS", audio.channels},
                                          {"SAMPLE_RATE", audio.sampleRate},
                                          {"SAMPLE_SIZE", audio.bytesPerSample() * 8}}) {
            if (value != 0) {
                requireOk(qelt_xml_add_child_uint(element.get(), name, value, nullptr));
            }
        }
        addMilliseconds(*element, "OFFSET", offsetMs);
        addMilliseconds(*element, "DURATION", durationMs);
        // Attached once complete, so a failure above leaves the parent unchanged.
        requireOk(qelt_xml_add_child(&parent, std::move(element)));
    });
}

// Must stay the counterpart of qelt_base64_encode, since elements call it for the text that
// makeBase64Element gave them.
void qelt_fingerprint_base64_free_callback(char* text) {
    qelt_base64_free(text);
}

XmlPtr makeFpBlockElement(ByteSpan data, std::uint64_t count) {
    XmlPtr element = makeBase64Element("FP_BLOCK", data);
    requireOk(qelt_xml_set_attr(element.get(), "ENCODING", "BASE64"));
    setNumber(*element, "COUNT", count);
    return element;
}

// ENCODING reads "Base64" here but "BASE64" on an "FP_BLOCK", which matters to a reader that
// compares the text exactly.
void addBase64Data(XmlElement& parent, ByteSpan data, std::uint64_t count) {
    XmlPtr element = makeBase64Element("DATA", data);
    setNumber(*element, "COUNT", count);
    requireOk(qelt_xml_set_attr(element.get(), "ENCODING", "Base64"));
    requireOk(qelt_xml_add_child(&parent, std::move(element)));
}

HostText renderDocument(const XmlElement& root, bool declaration) {
    return requireMemory(qelt_xml_render(&root, declaration, false, false));
}

}  // namespace zpsdk
