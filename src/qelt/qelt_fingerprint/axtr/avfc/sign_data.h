// All that one signature holds, and the list of frames that it is written as.
#pragma once

#include <cstdint>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/feat_obj_map.h"
#include "qelt/qelt_fingerprint/axtr/avfc/feature_object.h"
#include "qelt/qelt_fingerprint/axtr/avfc/meta_frames.h"

class CSignDataMulti : public CFeatObjMap {
public:
    // The active feature for a null name or its own, else the float feature of that name if any.
    CFeatureObject<float>* getActiveFeature(const char* name) const;

    // The stored frames, the time, then one "FeatObj" frame per feature in the order of the names.
    // Throws FeatureObjException when there is no feature.
    void buildMetaFrames(MetaFrameList& out);

    std::vector<SMetaFrame> metaFrames;
    std::uint32_t time = 0;                          // written as a "TIME" frame unless it is 0
    CFeatureObject<float>* activeFeature = nullptr;  // not owned

private:
    void addTimeFrame(MetaFrameList& out) const;
    void addFeatureFrames(MetaFrameList& out);
};
