// The one source of all CPU paths. The build compiles it once for each, and names the table.

#include "platform/kernel_table.h"
#include "platform/kernels/envelope_kernel.h"
#include "platform/kernels/float_kernels.h"
#include "platform/kernels/integer_kernels.h"
#include "platform/kernels/resample_kernel.h"
#include "platform/kernels/transform_kernels.h"

namespace platform {

// The kernels have internal linkage, so this table is how code outside this source reaches the
// ones built for a given CPU path. A const object would be internal too without `extern`. With
// `constinit` the pointers are in place before any dynamic initialiser runs. The entries must stay
// in the order in which KernelTable declares its members.
extern constinit const KernelTable ZPSDK_KERNEL_TABLE{
    .add = add,
    .subtract = subtract,
    .multiply = multiply,
    .scale = scale,
    .subtractConstant = subtractConstant,
    .divide = divide,
    .clipBelow = clipBelow,
    .clipAbove = clipAbove,
    .sum = sum,
    .dotProduct = dotProduct,
    .minMax = minMax,
    .addScaled = addScaled,

    .multiplySaturated = multiplySaturated,
    .absolute = absolute,
    .maxAbsolute = maxAbsolute,
    .shiftLeft = shiftLeft,
    .shiftRight = shiftRight,
    .integerDotProduct = integerDotProduct,
    .squaredMagnitudes = squaredMagnitudes,

    .forwardFft = forwardFft<float>,
    .inverseFft = inverseFft,
    .forwardIntegerFft = forwardFft<std::int32_t>,
    .forwardDct = forwardDct,

    .resample = resample,

    .followEnvelopes = followEnvelopes,
};

}  // namespace platform
