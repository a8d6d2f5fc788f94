// Feeds arbitrary bytes to the readers of the feature container library, as a matrix buffer and as
// a feature-object stream of every element type. Whatever was read is written and read once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/feature_object.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// False when the library refuses in one of its own ways. Any other exception is a finding, the
// integers and texts of the quantisers among them.
template <typename Action>
bool succeeds(Action action) {
    try {
        action();
        return true;
    } catch (const FeatureObjException&) {
    } catch (const SPTLException&) {
    }
    return false;
}

template <typename T>
bool sameBits(const HeapMatrix<T>& a, const HeapMatrix<T>& b) {
    return a.rows() == b.rows() && a.cols() == b.cols() &&
           (a.size() == 0 || std::memcmp(a.data(), b.data(), a.elements().size_bytes()) == 0);
}

template <typename T>
void fuzzMatrixBuffer(Bytes input) {
    HeapMatrix<T> matrix;
    if (!succeeds([&] { require(matrix.readMatrixBuffer(input) <= input.size()); })) {
        return;
    }
    std::vector<std::uint8_t> buffer(avfc::matrixBufferSize<T>(matrix.size()));
    require(matrix.writeMatrixBuffer(buffer.data(), buffer.size(), "bin") == buffer.size());
    HeapMatrix<T> again;
    require(again.readMatrixBuffer(buffer) == buffer.size());
    require(sameBits(matrix, again));
}

// The time per row and the parameters come from the stream, so they are hostile too.
void useFeature(CFeatureObjectBase& feature) {
    for (const auto& [key, text] : feature.getParams()) {
        int integer = 0;
        float real = 0;
        require(feature.getIntParam(&integer, key, false) &&
                feature.getFloatParam(&real, key, false));
    }
    const auto halfMs = static_cast<std::uint32_t>(feature.getDurationMs() / 2);
    succeeds([&] { feature.createExcerpt(halfMs, halfMs); });
    succeeds([&] { feature.append(feature); });
    succeeds([&] { feature.truncate(halfMs); });
}

template <typename T>
void fuzzFeatureStream(Bytes input) {
    CFeatureObject<T> feature;
    if (!succeeds([&] { feature.readFromStream(input); })) {
        return;
    }
    // Whatever was read can be written.
    std::vector<std::uint8_t> stream(feature.getStreamSize());
    require(feature.writeToStream(stream) == stream.size());
    CFeatureObject<T> again;
    require(again.readFromStream(stream) == stream.size());
    require(again.getId() == feature.getId() && again.getName() == feature.getName());
    require(again.getParams() == feature.getParams());
    require(again.getIntParams() == feature.getIntParams());
    // Floats may have been quantised on the way.
    require(std::is_same_v<T, float> ? again.matrix().size() == feature.matrix().size()
                                     : sameBits(again.matrix(), feature.matrix()));
    useFeature(feature);
}

template <typename... T>
void fuzzElementTypes(Bytes input) {
    (fuzzMatrixBuffer<T>(input), ...);
    (fuzzFeatureStream<T>(input), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzElementTypes<std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, float>(
        {data, size});
    return 0;
}
