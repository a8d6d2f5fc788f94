// Changes the sample rate by a ratio of whole numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CResampleNode final : public CTransformNode {
public:
    // Blocks of any length are taken in pieces of internalInputBlockSize samples, at least 64, and
    // each piece gives one block, which may be empty.
    CResampleNode(const StreamSpec& input, std::uint32_t up, std::uint32_t down,
                  std::size_t internalInputBlockSize);

    void outputSpec(StreamSpec& stream) const override;
    void flush(const StreamSpec& in) override;
    void reset() override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;
    void resamplePiece(ChannelBlock block, std::size_t start, std::size_t length,
                       const StreamSpec& in);

    std::size_t pieceLength_;
    std::uint32_t outputRate_ = 0;
    std::vector<audizzle::RationalResampler> resamplers_;  // one per channel
    audizzle::Matrix rows_;
    audizzle::Array silence_;  // enough to push the last sample through the filter
    std::size_t outputLength_ = 0;
};

}  // namespace vovezove
