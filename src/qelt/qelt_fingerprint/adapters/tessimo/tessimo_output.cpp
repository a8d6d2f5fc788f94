/*
 * Writes the fingerprint's 16-bit values and the engine's settings as text and XML. Lists of
 * numbers are all built by listOf, and the DATA element reuses the plain text of the query output,
 * so both show the values alike. Failed steps throw, so callers have to run inside something that
 * turns exceptions into result codes.
 */
#include "qelt/qelt_fingerprint/adapters/tessimo/tessimo_output.h"

#include <array>
#include <span>
#include <utility>

#include "qelt/qelt_format.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_text_builder.h"

namespace zpsdk {
namespace {

// `format` is the conversion for one number.
template <typename Number>
HostText listOf(std::span<const Number> numbers, const char* format) {
    TextBuilder list;
    for (const Number number : numbers) {
        // The format has to suit the number type, since the compiler can't check it here. 16
        // characters are enough for both uses: "%hu" needs at most 5 and "%g" at most 12, as in
        // -1.17549e-38, plus the terminator.
        std::array<char, 16> text{};
        qelt_string_snprintf(text.data(), text.size(), format, number);
        // The separator goes before each number but the first, so 7, 12 and 300 become "7 12 300"
        // with no space at the end.
        list.append(list.text().empty() ? "" : " ");
        list.append(text.data());
    }
    return requireMemory(std::move(list).finish());
}

// The parent's tree owns the child, so the returned reference is good only as long as that tree.
XmlElement& addElement(XmlElement& parent, const char* name, const char* value) {
    XmlElement* child = nullptr;
    requireOk(qelt_xml_add_child_element(&parent, kOk, name, value, &child));
    return *child;
}

void addNumber(XmlElement& parent, const char* name, std::uint32_t value) {
    requireOk(qelt_xml_add_child_uint(&parent, name, value, nullptr));
}

void addFloats(XmlElement& parent, const char* name, std::span<const float> values) {
    // The temporary text lives until the end of the whole statement, so its pointer is valid
    // throughout the call.
    addElement(parent, name, listOf(values, "%g").get());
}

}  // namespace

HostText alg1_tessimo_values_text(const FingerprintBlock& block) {
    // The division drops an odd last byte, and the copy below takes its size from the vector: 61
    // bytes give 30 values and 60 copied bytes.
    HostVector<std::uint16_t> values(block.data.size() / sizeof(std::uint16_t));
    zpsdk_manager_memcpy(values.data(), block.data.data(), std::span(values).size_bytes());
    return listOf<std::uint16_t>(values, "%hu");
}

void addTessimoValues(XmlElement& parent, const FingerprintBlock& block) {
    XmlElement& data = addElement(parent, "DATA", alg1_tessimo_values_text(block).get());

    // Readers expect this type and this count, although the values are unsigned and there are 30.
    for (const auto& [name, value] : {std::pair{"TYPE", "SIGNED_INT_16"},
                                      {"COUNT", "0"},
                                      {"ENCODING", "ASCII"},
                                      {"SEPARATOR", " "}}) {
        requireOk(qelt_xml_set_attr(&data, name, value));
    }
}

void addTessimoConfig(XmlElement& parent, const tessimo::TessimoConfig& config) {
    XmlElement& element = addElement(parent, "TM_CONFIG", nullptr);
    requireOk(qelt_xml_set_attr(&element, "VERSION", "1.0"));
    addNumber(element, "SKIP_INITIAL_SILENCE", config.skipInitialSilence ? 1 : 0);
    // The signal limits matter only when initial silence is skipped, so otherwise their elements
    // are left out altogether.
    if (config.skipInitialSilence) {
        addNumber(element, "MIN_SIGNAL_WIDTH", config.minSignalWidth);
        addNumber(element, "MIN_SIGNAL_HEIGHT", config.minSignalHeight);
        addNumber(element, "SIGNAL_CLIP_THRESHOLD", config.signalClipThreshold);
    }
    addNumber(element, "HIST_EQ_BIN_COUNT", config.histogramBinCount);
    // A single float goes in as a list of one, to be printed with the same "%g" as the bands.
    addFloats(element, "SAMPLE_RATE", {&config.sampleRate, 1});
    addNumber(element, "LOG2_FRAME_SAMPLES", config.log2FrameSamples);
    addNumber(element, "HALF_DCT_MODE", config.halfDctMode ? 1 : 0);
    addFloats(element, "FREQ_BAND_LIST", tessimo::tessimo_config_get_band_list(config));
    addNumber(element, "FRAME_SAMPLE_OFFSET", config.frameSampleOffset);
    addNumber(element, "FRAME_COUNT", config.frameCount);
    addNumber(element, "FRAME_OFFSET", config.frameOffset);
    addNumber(element, "TRAD_SCALING_FACTOR", config.scalingFactor);
}

}  // namespace zpsdk
