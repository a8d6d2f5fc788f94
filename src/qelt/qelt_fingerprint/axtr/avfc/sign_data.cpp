/*
 * Picks the active feature object of a set and turns the set into a list of meta frames: first the
 * frames carried over, then the time, then one frame for each feature.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/sign_data.h"

#include "qelt/qelt_fingerprint/axtr/avfc/big_endian.h"

namespace {

// Returns the data of the new frame, for the caller to fill.
std::span<std::uint8_t> appendFrame(MetaFrameList& list, int tagId, std::size_t dataLength) {
    return list.frames.emplace_back().set(getMetaTagName(tagId), dataLength, nullptr);
}

}  // namespace

CFeatureObject<float>* CSignDataMulti::getActiveFeature(const char* name) const {
    if (activeFeature != nullptr && (name == nullptr || activeFeature->getName() == name)) {
        return activeFeature;
    }
    // The cast gives null for an object that does not hold floats.
    return dynamic_cast<CFeatureObject<float>*>(findFeatureObject(name));
}

void CSignDataMulti::buildMetaFrames(MetaFrameList& out) {
    // Old feature frames stay behind because addFeatureFrames writes them anew.
    out.copyFramesExcept(metaFrames, avfc::kFeatureObjectTagId);
    out.frames.reserve(out.frames.size() + 1 + size());
    addTimeFrame(out);
    addFeatureFrames(out);
    // At this point `out` already holds the other frames, so a caller that catches this must not
    // take it for untouched.
    if (empty()) {
        throw FeatureObjException("no feature object to stream");
    }
}

void CSignDataMulti::addTimeFrame(MetaFrameList& out) const {
    // A time of 0 counts as unset, and a time frame carried over then stays.
    if (time == 0) {
        return;
    }
    if (const std::ptrdiff_t old = out.findFrame(getMetaTagName(avfc::kTimeTagId)); old >= 0) {
        out.frames.erase(out.frames.begin() + old);
    }
    avfc::storeBigEndian(appendFrame(out, avfc::kTimeTagId, sizeof time).data(), time);
}

void CSignDataMulti::addFeatureFrames(MetaFrameList& out) {
    for (const auto& [name, feature] : *this) {
        // Must come before getStreamSize, since the frame gets its size before it is filled.
        feature->storeMsPerRowParam();
        feature->writeToStream(
            appendFrame(out, avfc::kFeatureObjectTagId, feature->getStreamSize()));
    }
}
