/*
 * Turns feature channels into feature objects of one signature, which the handler builds up.
 * Preparing a channel registers its name, settings and element type, and picks the function that
 * will later append its frames with that type. Storing looks this function up by name, so a
 * channel has to be prepared first. Finalizing writes the signature to a string, which is what the
 * data getters then give.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_avfc_adapter.h"

#include <array>
#include <sstream>
#include <type_traits>
#include <utility>

namespace axtr {
namespace {

constexpr float kMsPerSecond = 1000;

// Gives the untyped frames their type back. The columns follow from the size: 24 bytes per frame
// are 6 floats or 12 values of 16 bits.
template <typename T>
void storeAs(CAudioSignHandler& handler, const std::string& featureName, const void* data,
             std::uint32_t bytesPerFrame, std::uint32_t frameCount) {
    handler.appendMatrix(featureName, static_cast<const T*>(data), bytesPerFrame / sizeof(T),
                         frameCount);
}

// In the order of avfc::TypeIndex.
constexpr std::array kStoreFunctions = {storeAs<float>,         storeAs<std::uint8_t>,
                                        storeAs<std::uint16_t>, storeAs<std::int16_t>,
                                        storeAs<std::uint32_t>, storeAs<std::int32_t>};

}  // namespace

avfc::TypeIndex toFeatureObjectType(vovezove::ESGDataType type) {
    using enum vovezove::ESGDataType;
    switch (type) {
        case int8:
        // Feature objects have a single one-byte type, so signed bytes are stored with their bits
        // unchanged.
        case uint8: return avfc::kUint8Index;
        case int16: return avfc::kInt16Index;
        case uint16: return avfc::kUint16Index;
        case int32: return avfc::kInt32Index;
        case uint32: return avfc::kUint32Index;
        case float32: return avfc::kFloatIndex;
        default: return avfc::kUnsupportedIndex;
    }
}

EAXtrResult CAvfcContainerAdapter::doPrepare(const char* featureName, std::uint32_t major,
                                             std::uint32_t minor,
                                             const vovezove::MetaData* metaData,
                                             const vovezove::FeatureSpec* spec) {
    const avfc::TypeIndex type = toFeatureObjectType(spec->dataType);
    // Has to come before the type is used as an index into kStoreFunctions. Both refusals happen
    // before the handler is touched.
    if (type == avfc::kUnsupportedIndex) {
        return EAXtrResult::unsupportedInput;
    }
    // Two variants of one module have the same name, and their frames would end up in one matrix.
    const std::string name = featureName;
    if (storeFunctions_.contains(name)) {
        return EAXtrResult::alreadyPresent;
    }

    // The version becomes the id, with the major number in the high byte: 2.3 gives 2 * 256 + 3 =
    // 515.
    handler_.addFeature(name, static_cast<std::uint16_t>(major * 256 + minor), type);
    // Integers of every width, and bool, are passed as int. Other types go through as they are.
    forEachSetting(*metaData, [&]<typename Value>(const char* key, Value value) {
        using Param = std::conditional_t<std::is_integral_v<Value>, int, Value>;
        handler_.setFeatParam(name, key, static_cast<Param>(value));
    });
    // The period is in seconds, so 0.02 becomes 20 ms per row.
    handler_.setFeatMsPerRow(name, spec->framePeriod * kMsPerSecond);
    // Comes last, so that a name is known to doStore() only after all calls to the handler have
    // returned without throwing.
    storeFunctions_[name] = kStoreFunctions[type];
    return EAXtrResult::success;
}

EAXtrResult CAvfcContainerAdapter::doStore(const char* featureName, std::uint32_t /*major*/,
                                           std::uint32_t /*minor*/, const void* data,
                                           std::uint32_t bytesPerFrame, std::uint32_t frameCount) {
    const auto entry = storeFunctions_.find(featureName);
    if (entry == storeFunctions_.end()) {
        return EAXtrResult::unknownId;
    }
    entry->second(handler_, entry->first, data, bytesPerFrame, frameCount);
    return EAXtrResult::success;
}

EAXtrResult CAvfcContainerAdapter::doFinalize() {
    std::ostringstream stream;
    // A stream that runs out of memory throws nothing, and shows it only in its state.
    if (handler_.writeSignature(stream) != 0 || stream.fail()) {
        return EAXtrResult::exception;
    }
    // Replaced only on success. Pointers that doGetData() gave out earlier are not valid after
    // this.
    data_ = std::move(stream).str();
    return EAXtrResult::success;
}

// Should there be no memory for a new signature, the handler refuses all until the next reset.
void CAvfcContainerAdapter::doReset() {
    // Swapping with an empty string gives the memory back, whereas clear() may keep it.
    std::string().swap(data_);
    storeFunctions_.clear();
    handler_.clear();
    // The constructor does the same, so the adapter can be prepared again like a new one.
    handler_.init();
}

}  // namespace axtr
