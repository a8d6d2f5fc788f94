// Cuts blocks of any length into slices of one length, which may overlap.
#pragma once

#include <cstddef>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/fifo.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CSlicerNode final : public CTransformNode {
public:
    // Throws SG_InvalidArgument unless a slice has at least 2 samples and the next one starts at
    // least 1 later. A slice leaves once the sample after it has arrived.
    CSlicerNode(const StreamSpec& input, std::size_t sliceSize, float overlapFraction);

    void outputSpec(StreamSpec& stream) const override;

    // Sends what is held one hop at a time, each at the end of a slice of zeros.
    void flush(const StreamSpec& in) override;
    void reset() override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;
    void checkFifosAgree() const;
    std::size_t held() const { return fifos_.front().getNumSamples(); }
    std::size_t nextStep();
    void pushSlice(const StreamSpec& in);
    void pushRemainder(const StreamSpec& in);
    void drop(std::size_t samples);

    std::size_t sliceSize_;
    float overlapFraction_;
    float exactHop_;
    std::size_t hop_ = 0;
    float hopError_ = 0;  // samples by which the steps so far fall short of the exact hops
    std::vector<audizzle::FIFO> fifos_;  // one per channel
    audizzle::Matrix rows_;              // for a flush only
};

}  // namespace vovezove
