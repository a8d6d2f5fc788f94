/*
 * Keeps the description of a feature object: its id, name, time per row and two parameter maps,
 * one of text and one of int. Floats are stored as text beside the strings, and the getters share
 * one lookup that can also remove the entry. The time per row lives in a field and is copied into
 * the text map, or moved back out of it, around storing. Together with the row count of the matrix
 * it gives the duration and the rows of an excerpt.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/untyped_feature_object.h"

#include <algorithm>
#include <ostream>

#include "qelt/qelt_fingerprint/axtr/avfc/number_text.h"
#include "qelt/qelt_fingerprint/axtr/avfc/saturate.h"

namespace avfc {
namespace {

constexpr const char* kMsPerRowParam = "msPerRow";
constexpr float kDefaultMsPerRow = 30.0F;

// Gives false and leaves the output as it was when the name is missing. loadMsPerRowParam() relies
// on that to keep an earlier time per row.
template <typename Value, typename Out, typename Convert>
bool fetch(ParamMap<Value>& map, Out* out, std::string_view name, bool erase, Convert convert) {
    const auto entry = map.find(name);
    if (entry == map.end()) {
        return false;
    }
    *out = convert(entry->second);
    // Erasing comes after the conversion, which reads the entry that this destroys.
    if (erase) {
        map.erase(entry);
    }
    return true;
}

// Text that doesn't parse counts as 0, and the parameter still counts as found. A double holds
// every 32-bit int exactly, so the detour changes no value in that range.
int textToInt(std::string_view text) {
    return saturate<int>(static_cast<double>(parseInteger(text).value_or(0)));
}

float textToFloat(std::string_view text) {
    return static_cast<float>(parseReal<double>(text).value_or(0));
}

template <typename Value, typename ToText>
void printMap(std::ostream& out, std::string_view type, const ParamMap<Value>& map, ToText toText) {
    if (!map.empty()) {
        out << "Parameter map <" << type << ">:" << std::endl;
    }
    for (const auto& [key, value] : map) {
        out << '\t' << key << "\t = " << toText(value) << std::endl;
    }
}

}  // namespace

// A member that is added to the class has to be listed here too, or copies will silently lack it.
// The two quantisers are left out on purpose and start as null.
UntypedFeatureObject::UntypedFeatureObject(const UntypedFeatureObject& source)
    : CFeatureObjectBase(source),
      id_(source.id_),
      name_(source.name_),
      msPerRow_(source.msPerRow_),
      params_(source.params_),
      intParams_(source.intParams_),
      quantBlock_(source.quantBlock_) {}

void UntypedFeatureObject::clear() {
    id_ = 0;
    name_.clear();
    // 0 stands for a time that is not set, which defaultMsPerRow() later replaces.
    msPerRow_ = 0;
    params_.clear();
    intParams_.clear();
    quantBlock_.clear();
    idQuantizer_.reset();
    streamQuantizer_.reset();
    releaseMatrix();
}

bool UntypedFeatureObject::isEmpty() const {
    const MatrixInfo matrix = getMatrixInfo();
    return matrix.rows == 0 || matrix.cols == 0;
}

std::uint64_t UntypedFeatureObject::getDurationMs() const {
    return saturate<std::uint64_t>(static_cast<float>(getMatrixInfo().rows) * msPerRow_);
}

// Rounds both ends to the nearest row. With 30 ms per row and 50 rows, skipping 100 ms gives row
// (100 + 15) / 30 = 3, and 200 ms from there end at (300 + 15) / 30 = 10, so the result is 7 rows
// from row 3. A duration of 0 means up to the last row.
UntypedFeatureObject::RowRange UntypedFeatureObject::excerptRows(std::uint32_t skipMs,
                                                                 std::uint32_t durationMs) const {
    // At least 1, as it is a divisor below.
    const std::uint64_t rowMs = std::max(saturate<std::uint32_t>(msPerRow_), 1U);
    const auto nearestRow = [rowMs](std::uint64_t ms) { return (ms + rowMs / 2) / rowMs; };
    const std::uint64_t rows = getMatrixInfo().rows;
    const std::uint64_t first = nearestRow(skipMs);
    // This also catches a matrix without rows. Past this point first + 1 is at most rows, which
    // std::clamp needs for its bounds, and the excerpt has at least one row.
    if (first >= rows) {
        throw FeatureObjException("not enough data to create excerpt (skip)");
    }
    // The end is rounded as a point in time, not as a length, so an excerpt that starts where
    // another stops continues at the same row. The sum is taken in 64 bits and can't wrap.
    const std::uint64_t end =
        durationMs == 0
            ? rows
            : std::clamp(nearestRow(std::uint64_t{skipMs} + durationMs), first + 1, rows);
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)};
}

void UntypedFeatureObject::storeMsPerRowParam() {
    setFloatParam(kMsPerRowParam, msPerRow_);
}

void UntypedFeatureObject::loadMsPerRowParam() {
    // The entry is removed, so that the field is the one place that holds the value until
    // storeMsPerRowParam() writes it again.
    if (!getFloatParam(&msPerRow_, kMsPerRowParam, true)) {
        defaultMsPerRow();
    }
}

void UntypedFeatureObject::defaultMsPerRow() {
    if (msPerRow_ == 0) {
        msPerRow_ = kDefaultMsPerRow;
    }
}

void UntypedFeatureObject::setIntParam(const std::string& name, int value) {
    intParams_.insert_or_assign(name, value);
}

// Shares the map with setStringParam(), so either one replaces what the other stored under the
// same name.
void UntypedFeatureObject::setFloatParam(const std::string& name, float value) {
    params_.insert_or_assign(name, formatFloat(value));
}

void UntypedFeatureObject::setStringParam(const std::string& name, const std::string& value) {
    params_.insert_or_assign(name, value);
}

bool UntypedFeatureObject::getIntParam(int* out, std::string_view name, bool erase) {
    // The int map goes first. If a name is in both maps, erasing removes the int and leaves the
    // text.
    return fetch(intParams_, out, name, erase, std::identity()) ||
           fetch(params_, out, name, erase, textToInt);
}

bool UntypedFeatureObject::getFloatParam(float* out, std::string_view name, bool erase) {
    return fetch(params_, out, name, erase, textToFloat);
}

bool UntypedFeatureObject::getStringParam(std::string* out, std::string_view name, bool erase) {
    return fetch(params_, out, name, erase, std::identity());
}

void UntypedFeatureObject::print(std::ostream& out) {
    // Printing therefore changes the object: the time per row is in the text map afterwards.
    storeMsPerRowParam();
    printMap(out, "string", params_, std::identity());
    // The stream's own conversion would group the digits as its locale says.
    printMap(out, "int", intParams_, [](int value) { return std::to_string(value); });
}

}  // namespace avfc
