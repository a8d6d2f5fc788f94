/*
 * Cuts blocks of any length into overlapping slices of fixed size, with one FIFO per channel.
 * transform() writes what fits, pushes slices while more than sliceSize_ samples are held, and
 * moves on by steps that average the exact hop; flush() sends what is left as zero-padded rows.
 * The channels are written and dropped together, because one count, held(), stands for them all.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_slicer_node.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CSlicerNode::CSlicerNode(const StreamSpec& input, std::size_t sliceSize, float overlapFraction)
    : CTransformNode(input),
      sliceSize_(sliceSize),
      overlapFraction_(overlapFraction),
      exactHop_((1 - overlapFraction) * static_cast<float>(sliceSize)) {
    if (sliceSize < 2) {
        throw SG_InvalidArgument("Output Slice Size must be greater than 1");
    }
    if (!isValidOverlap(overlapFraction)) {
        throw SG_InvalidArgument("overlapFraction must be in the range [0, 1)");
    }
    // An overlap of 0.9 on 8 samples gives a hop of 0.8, which would at times mean a step of 0 and
    // the same slice twice.
    if (exactHop_ < 1 || exactHop_ > static_cast<float>(sliceSize)) {
        throw SG_InvalidArgument("overlapFraction results in invalid hop size");
    }
    rows_ = audizzle::Matrix(channelCount(input.channelConfig), sliceSize);
    for (std::size_t channel = 0; channel < rows_.rows(); ++channel) {
        fifos_.emplace_back(2 * sliceSize, sliceSize);
    }
    hop_ = static_cast<std::size_t>(std::round(exactHop_));
}

void CSlicerNode::outputSpec(StreamSpec& stream) const {
    stream.length = sliceSize_;
    stream.overlapFraction = overlapFraction_;
}

void CSlicerNode::flush(const StreamSpec& in) {
    checkFifosAgree();
    while (held() > 0) {
        pushRemainder(in);
    }
    CProcessingNode::flush(in);
}

void CSlicerNode::reset() {
    hopError_ = 0;
    for (audizzle::FIFO& fifo : fifos_) {
        fifo.reset();
    }
    CProcessingNode::reset();
}

void CSlicerNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
}

void CSlicerNode::transform(ChannelBlock block, const StreamSpec& in) {
    checkFifosAgree();
    // Each pass finds room as long as a FIFO can hold more than sliceSize_ samples, since the
    // inner loop leaves at most that many.
    for (std::size_t start = 0; start < in.length;) {
        const std::size_t taken =
            std::min(in.length - start, fifos_.front().getCapacity() - held());
        for (std::size_t channel = 0; channel < fifos_.size(); ++channel) {
            fifos_[channel].write(block[channel] + start, taken);
        }
        start += taken;
        // Strictly more: a slice that is exactly full waits for another sample or for flush().
        // With slices of 4 and a hop of 2, four samples push nothing; a fifth pushes one slice and
        // leaves three.
        while (held() > sliceSize_) {
            pushSlice(in);
        }
    }
}

void CSlicerNode::checkFifosAgree() const {
    for (const audizzle::FIFO& fifo : fifos_) {
        if (fifo.getNumSamples() != held()) {
            throw SG_ObjectStateError(
                "Internal FIFO buffers contain inconsistent number of samples");
        }
    }
}

// Whole steps that average the exact hop.
std::size_t CSlicerNode::nextStep() {
    // An exact hop of 2.5 gives a hop_ of 3 and an error of -0.5 per step: the first step is 3,
    // the second brings the error to -1, so it is 2 and the error returns to 0.
    hopError_ += exactHop_ - static_cast<float>(hop_);
    if (hopError_ >= 1) {
        hopError_ -= 1;
        return hop_ + 1;
    }
    if (hopError_ <= -1) {
        hopError_ += 1;
        return hop_ - 1;
    }
    return hop_;
}

// The children read the slice where it lies in the FIFOs, so the step comes after them. It is taken
// even if one throws, or those before it would get the slice twice.
void CSlicerNode::pushSlice(const StreamSpec& in) {
    const std::size_t step = nextStep();
    std::array<const float*, kMaxChannels> slice{};
    for (std::size_t channel = 0; channel < fifos_.size(); ++channel) {
        slice[channel] = fifos_[channel].peek(sliceSize_);
    }
    try {
        pushOutput(slice.data(), in);
    } catch (...) {
        drop(step);
        throw;
    }
    drop(step);
}

// Stored features rely on the samples standing at the end of the row, not at its start.
void CSlicerNode::pushRemainder(const StreamSpec& in) {
    // A row gets one step of samples, not a slice's worth: with slices of 4, a hop of 2 and a b c
    // d held, flush() sends 0 0 a b, then 0 0 c d.
    const std::size_t samples = std::min(nextStep(), held());
    audizzle::zeroMatrix(rows_.data(), rows_.rows(), sliceSize_);
    for (std::size_t channel = 0; channel < fifos_.size(); ++channel) {
        const float* oldest = fifos_[channel].peek(samples);
        audizzle::copy(rows_[channel].last(samples).data(), oldest, samples);
    }
    // The samples were copied, so they can go before the push; if a child throws, they are not
    // sent again.
    drop(samples);
    pushOutput(rows_.data(), in);
}

void CSlicerNode::drop(std::size_t samples) {
    for (audizzle::FIFO& fifo : fifos_) {
        fifo.remove(samples);
    }
}

}  // namespace vovezove
