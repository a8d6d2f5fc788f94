/*
 * Turns one field of the classifier's result, chosen by key, into newly allocated text. The audio
 * class becomes a fixed name, while the other fields go through one table as doubles, so that a
 * single format serves ratios, change marks and times.
 */
#include "qelt/qelt_fingerprint/adapters/acr/result_text.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"
#include "qelt/qelt_format.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

using acr::AudioClass;

// The leading digits are part of the text and not computed from the enumerator, so renumbering
// AudioClass would leave these names as they are. A new class needs its own case here, or it has
// no text.
const char* nameOf(AudioClass audioClass) {
    switch (audioClass) {
        case AudioClass::none: return "0_fp_classification_none";
        case AudioClass::silence: return "1_fp_classification_silence";
        case AudioClass::trueSilence: return "2_fp_classification_silence_true";
        case AudioClass::relativeSilence: return "3_fp_classification_silence_relative";
        case AudioClass::audible: return "4_fp_classification_audible";
        case AudioClass::pitched: return "5_fp_classification_audible_pitched";
        case AudioClass::nonPitched: return "6_fp_classification_audible_non_pitched";
        case AudioClass::speech: return "7_fp_classification_audible_pitched_speech";
        case AudioClass::music: return "8_fp_classification_audible_pitched_music";
        default: return nullptr;
    }
}

double numberOf(const acr::AcrResult& result, std::string_view key) {
    struct Field {
        const char* key;
        double value;
    };
    // Built anew on each call, because it holds copies of this record's values next to the keys.
    const std::array<Field, 10> fields{{
        {"fp_data_info_silence_true_ration", result.ratios.silence},  // callers spell it so
        {"fp_data_info_audible_non_pitched_ratio", result.ratios.nonPitched},
        {"fp_data_info_audible_pitched_speech_ratio", result.ratios.speech},
        {"fp_data_info_audible_pitched_music_ratio", result.ratios.music},
        {kChannelChangeKey, static_cast<double>(result.channelChanged)},
        {kContentChangeKey, static_cast<double>(result.contentChanged)},
        {"fp_data_info_gap_start_time_cc", result.channelChange.start},
        {"fp_data_info_gap_end_time_cc", result.channelChange.end},
        {"fp_data_info_gap_start_time_c2c", result.contentChange.start},
        {"fp_data_info_gap_end_time_c2c", result.contentChange.end},
    }};
    // Comparing with a string_view compares the characters, not the pointers, so a key from any
    // buffer matches. The end must be ruled out before `found` is read.
    const auto* found = std::ranges::find(fields, key, &Field::key);
    require(found != fields.end(), kUnsupported);
    return found->value;
}

}  // namespace

HostText describeResult(const acr::AcrResult& result, std::string_view key) {
    if (key == kClassificationKey) {
        const char* name = nameOf(result.audioClass);
        // A missing name must bypass requireMemory, which would otherwise take the null for a
        // failed allocation.
        return name != nullptr ? requireMemory(qelt_string_dup(name)) : nullptr;
    }
    // A ratio of 0.25 reads "0.250000". An unknown key throws in numberOf before any text is
    // allocated.
    return requireMemory(qelt_string_asprintf("%f", numberOf(result, key)));
}

}  // namespace zpsdk
