/*
 * Translates calls that name a feature into operations on typed feature objects held in one
 * signature. Declaring a feature picks its element type from a table by number; appending frames
 * recovers that type with a checked cast, or makes the feature from the type of the data if the
 * name is new. Every access by name passes through signData(), which throws while there is no
 * signature, whereas writeSignature() reports that state by its return value. Writing collects the
 * features into a list of meta frames and sends that to the stream.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/audio_sign_handler.h"

#include <array>
#include <utility>

namespace {

// The id of a feature that gets frames without having been declared.
constexpr std::uint16_t kUndeclaredFeatureId = 2027;

// Returns the base type, so that the instantiations share one signature and fit in one table of
// function pointers.
template <typename T>
std::unique_ptr<CFeatureObjectBase> makeFeature(const std::string& name, std::uint16_t id) {
    return std::make_unique<CFeatureObject<T>>(name, id);
}

// In the order of avfc::TypeIndex.
constexpr std::array kFeatureMakers = {makeFeature<float>,         makeFeature<std::uint8_t>,
                                       makeFeature<std::uint16_t>, makeFeature<std::int16_t>,
                                       makeFeature<std::uint32_t>, makeFeature<std::int32_t>};

template <typename T>
void appendFrames(CFeatureObjectBase& feature, const T* data, std::uint32_t cols,
                  std::uint32_t rows) {
    // The cast succeeds only if the feature was made for exactly T, so samples of another type are
    // refused rather than converted.
    auto* typed = dynamic_cast<CFeatureObject<T>*>(&feature);
    if (typed == nullptr) {
        throw StandardException(" cast failed (appendMatrix) ");
    }
    // WrapMatrix takes rows before cols, the reverse of this function's parameters. It only views
    // the caller's data.
    typed->matrix().appendRows(WrapMatrix<T>(data, rows, cols), avfc::Growth::doubling);
    // The size limit of a matrix alone would allow a one-column std::uint8_t matrix 4294967295
    // rows, so the signed limit of 2147483647 is checked separately.
    if (!std::in_range<std::int32_t>(typed->matrix().rows())) {
        throw StandardException(" error by setting Matrix (appendMatrix) ");
    }
}

}  // namespace

SignCompareResult CAudioSignMulti::compare(const CAudioSignMulti& other) const {
    // Both pointers are tested before the calls below dereference them. The score is a constant
    // and doesn't depend on the frames.
    if (!signData_ || !other.signData_) {
        throw AudioSignException("Uninitialized CAudioSignMulti object");
    }
    if (signData_->getActiveFeature(nullptr) == nullptr ||
        other.signData_->getActiveFeature(nullptr) == nullptr) {
        throw AudioSignException("Active feature not set or type mismatch");
    }
    return {.score = 255.0F};
}

void CAudioSignHandler::addFeature(const std::string& name, std::uint16_t id,
                                   std::uint32_t typeIndex) {
    // Fetched before the type is looked at, so a handler without a signature throws even for an
    // unsupported type.
    CSignDataMulti& features = signData();
    // Index 3, for example, makes an std::int16_t feature, while kUnsupportedIndex is 6 and lies
    // just past the six entries.
    if (typeIndex < kFeatureMakers.size()) {
        features.addFeatureObject(kFeatureMakers[typeIndex](name, id));
    }
}

void CAudioSignHandler::setFeatMsPerRow(const std::string& name, float ms) {
    CFeatureObjectBase* feature = findFeature(name);
    if (feature == nullptr) {
        throw StandardException(" not found in map (setFeatMsPerRow), featname: " + name);
    }
    feature->setMsPerRow(ms);
}

void CAudioSignHandler::setFeatParam(const std::string& featName, const std::string& key,
                                     const std::string& value) {
    featureForParam(featName).setStringParam(key, value);
}

void CAudioSignHandler::setFeatParam(const std::string& featName, const std::string& key,
                                     int value) {
    featureForParam(featName).setIntParam(key, value);
}

// A double argument is ambiguous between this overload and the int one, so callers must pass a
// float, such as 0.5F.
void CAudioSignHandler::setFeatParam(const std::string& featName, const std::string& key,
                                     float value) {
    featureForParam(featName).setFloatParam(key, value);
}

template <avfc::Element T>
void CAudioSignHandler::appendMatrix(const std::string& featName, const T* data, std::uint32_t cols,
                                     std::uint32_t rows) {
    if (CFeatureObjectBase* feature = findFeature(featName)) {
        appendFrames(*feature, data, cols, rows);
        return;
    }
    // The new feature joins the signature only after its frames are in, so an exception from
    // appendFrames() leaves no half-made feature behind.
    auto feature = makeFeature<T>(featName, kUndeclaredFeatureId);
    appendFrames(*feature, data, cols, rows);
    signData().addFeatureObject(std::move(feature));
}

int CAudioSignHandler::writeSignature(std::ostream& out) {
    if (!isValid()) {
        return -1;
    }
    MetaFrameList frames;
    signData_->buildMetaFrames(frames);
    return frames.writeAuid(out);
}

// The one check that a signature exists. It is const yet returns a mutable reference, because a
// const unique_ptr doesn't make its target const.
CSignDataMulti& CAudioSignHandler::signData() const {
    if (!isValid()) {
        throw StandardException(" AudioSignMulti not valid ");
    }
    return *signData_;
}

// The signature keeps ownership. The pointer dies when a feature of the same name replaces this
// one, or on init() or clear().
CFeatureObjectBase* CAudioSignHandler::findFeature(const std::string& name) const {
    const CSignDataMulti& features = signData();
    const auto entry = features.find(name);
    return entry == features.end() ? nullptr : entry->second.get();
}

// Turns a missing feature into an exception, so the setFeatParam() overloads can use the result
// without a test.
CFeatureObjectBase& CAudioSignHandler::featureForParam(const std::string& name) const {
    CFeatureObjectBase* feature = findFeature(name);
    if (feature == nullptr) {
        throw StandardException(" not found in map (setFeatParam) ");
    }
    return *feature;
}

// The template is defined in this source file, so other sources can link only to the
// instantiations listed here. They cover the types of kFeatureMakers; a new element type needs an
// entry in both places.
template void CAudioSignHandler::appendMatrix(const std::string&, const std::uint8_t*,
                                              std::uint32_t, std::uint32_t);
template void CAudioSignHandler::appendMatrix(const std::string&, const std::int16_t*,
                                              std::uint32_t, std::uint32_t);
template void CAudioSignHandler::appendMatrix(const std::string&, const std::uint16_t*,
                                              std::uint32_t, std::uint32_t);
template void CAudioSignHandler::appendMatrix(const std::string&, const std::int32_t*,
                                              std::uint32_t, std::uint32_t);
template void CAudioSignHandler::appendMatrix(const std::string&, const std::uint32_t*,
                                              std::uint32_t, std::uint32_t);
template void CAudioSignHandler::appendMatrix(const std::string&, const float*, std::uint32_t,
                                              std::uint32_t);
