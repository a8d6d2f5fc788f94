// The feature-object stream (docs/formats/auid.md), and the choice of the quantisers that it uses.
#include "qelt/qelt_fingerprint/axtr/avfc/untyped_feature_object.h"

#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/matrix_buffer.h"
#include "qelt/qelt_fingerprint/axtr/avfc/param_maps.h"

namespace avfc {
namespace {

constexpr std::int16_t kStreamVersion = 3;
constexpr std::string_view kParamTag = "Param";
constexpr std::string_view kQuantTag = "Quant";

// Quantisers that come from the feature id never reserve level 0.
constexpr bool kQuantZeroFlag = false;

}  // namespace

// Sizes the stream by running writeStream against a writer that only counts, so the size can't
// drift from the bytes written. The quantisers are updated first, because writeStream adds the
// "Quant" block only if streamQuantizer_ is set.
std::size_t UntypedFeatureObject::getStreamSize() {
    updateQuantizers();
    ByteWriter counter = ByteWriter::counter();
    writeStream(counter);
    return counter.size();
}

std::size_t UntypedFeatureObject::writeToStream(std::span<std::uint8_t> buffer) {
    ByteWriter out(buffer);
    // Besides checking the room before the first byte goes out, this call of getStreamSize()
    // updates the quantisers that writeStream then uses.
    out.requireRoom(getStreamSize());
    writeStream(out);
    return out.size();
}

void UntypedFeatureObject::writeStream(ByteWriter& out) {
    out.write(kStreamVersion);
    out.write(id_);
    out.writeShortText(name_);
    out.writeShortText(getTypeName());
    writeParamBlock(out);
    // The block must come before the matrix, since readQuantized looks for quantBlock_ while the
    // matrix is read and falls back on the feature id without it.
    if (streamQuantizer_) {
        out.writeShortText(kQuantTag);
        out.writeBytes(quantBlock_);
    }
    // The magic of the matrix buffer doubles as the tag of its sub-block.
    out.write(oneByteField(kMatrixMagic.size()));
    writeMatrixPart(out);
}

void UntypedFeatureObject::writeParamBlock(ByteWriter& out) const {
    // The reader loops as often as this count says. One filled map gives 1 and two give 2; with
    // none the block is left out.
    const std::uint8_t maps = (params_.empty() ? 0 : 1) + (intParams_.empty() ? 0 : 1);
    if (maps != 0) {
        out.writeShortText(kParamTag);
        out.write(maps);
        writeStringParamMap(params_, out, kStreamVersion);
        writeIntParamMap(intParams_, out, kStreamVersion);
    }
}

void UntypedFeatureObject::writeQuantized(const HeapMatrix<float>& matrix, ByteWriter& out) {
    // Claims the header and one byte per element: 10 rows of 4 columns take 20 + 40 = 60 bytes. An
    // empty claim has nothing to fill, so the quantising is skipped.
    const auto buffer = out.claim(matrixBufferSize<std::uint8_t>(matrix.size()));
    if (buffer.empty()) {
        return;
    }
    HeapMatrix<std::uint8_t> levels;
    levels.resize(matrix.rows(), matrix.cols());
    // A matrix without elements may have no quantiser at all, yet its shape is still written.
    if (levels.size() != 0) {
        for (std::uint32_t row = 0; row < matrix.rows(); ++row) {
            levels.getRow(row).assign(activeQuantizer()->quantizeRow(matrix.getRow(row)));
        }
    }
    levels.writeMatrixBuffer(buffer.data(), buffer.size(), "bin");
}

std::size_t UntypedFeatureObject::readFromStream(std::span<const std::uint8_t> stream) {
    clear();
    ByteReader in(stream);
    const auto version = in.read<std::int16_t>();
    if (version > kStreamVersion) {
        throw FeatureObjException("unsupported stream version");
    }
    // Must be known before the sub-blocks, because a quantised matrix without a "Quant" block
    // takes its quantisers from the id.
    id_ = in.read<std::uint16_t>();
    name_ = in.readShortText();
    in.readShortText();  // The element type, which the matrix part states again.
    readSubBlocks(in, version);
    // A bad block is refused now, whether or not the matrix needed it, not when it is written.
    if (!quantBlock_.empty() && !streamQuantizer_) {
        parseQuantBlock(quantBlock_);
    }
    loadMsPerRowParam();
    return stream.size();
}

void UntypedFeatureObject::readSubBlocks(ByteReader& in, std::int16_t version) {
    bool hasMatrix = false;
    // Ends only when a matrix has been read and no bytes are left, which is why readFromStream can
    // return the whole length of the stream.
    while (!hasMatrix || !in.rest().empty()) {
        const auto fromLength = in.rest();
        const std::string_view tag = in.readShortText();
        if (tag == kParamTag) {
            readParamBlock(in, version);
        } else if (tag == kQuantTag) {
            const auto block = takeQuantBlock(in);
            // A later block replaces an earlier one. The old quantiser has to go with it; the new
            // one waits until the number of columns is known.
            quantBlock_.assign(block.begin(), block.end());
            streamQuantizer_.reset();
        } else if (tag == kMatrixMagic) {
            if (std::exchange(hasMatrix, true)) {
                throwFormatError();
            }
            // "MAT" is both the tag and the start of the matrix buffer. readMatrixPart therefore
            // gets the bytes from just after the length byte, and of a 60-byte buffer only 57 are
            // left to skip.
            in.take(readMatrixPart(fromLength.subspan(1)) - tag.size());
        } else {
            throw FeatureObjException("unsupported sub tag in stream");
        }
    }
}

void UntypedFeatureObject::readParamBlock(ByteReader& in, std::int16_t version) {
    for (auto maps = in.read<std::uint8_t>(); maps > 0; --maps) {
        if (!readStringParamMap(params_, in, version) &&
            !readIntParamMap(intParams_, in, version)) {
            throw FeatureObjException("unsupported type of parameter map");
        }
    }
}

std::string_view UntypedFeatureObject::storedTypeTag(std::span<const std::uint8_t> buffer) {
    ByteReader in(buffer);
    in.take(kMatrixTagOffset);
    return asText(in.take(kMatrixTagBytes));
}

std::size_t UntypedFeatureObject::readQuantized(HeapMatrix<float>& matrix,
                                                std::span<const std::uint8_t> buffer) {
    HeapMatrix<std::uint8_t> levels;
    const std::size_t length = levels.readMatrixBuffer(buffer);
    if (levels.size() == 0) {
        return length;
    }
    // The quantisers are made for the matrix's columns, so it takes those first, without rows.
    matrix.resize(levels.rows(), levels.cols());
    matrix.resize(0, levels.cols());
    if (!quantBlock_.empty()) {
        parseQuantBlock(quantBlock_);
    } else if (prepareQuantizer(kQuantZeroFlag) == 0) {
        throw FeatureObjException("feature type conversion requieres a quantizer");
    }
    // A stored level beyond those of its quantiser fails.
    catchingQuantizerFailures([&] { activeQuantizer()->dequantizeRows(levels, matrix); });
    return length;
}

void UntypedFeatureObject::updateQuantizers() {
    if (quantBlock_.empty()) {
        prepareQuantizer(kQuantZeroFlag);
    } else if (!streamQuantizer_ || streamQuantizer_->totalCols() != getMatrixInfo().cols) {
        // A matrix that was released and filled again may have other columns than before.
        parseQuantBlock(quantBlock_);
    }
}

// Quantisers from a "Quant" block win over those from the id. Null if neither has been made.
CQuantModule<float>* UntypedFeatureObject::activeQuantizer() const {
    return streamQuantizer_ ? streamQuantizer_.get() : idQuantizer_.get();
}

std::uint32_t UntypedFeatureObject::prepareQuantizer(bool zeroFlag) {
    const std::uint32_t cols = getMatrixInfo().cols;
    if (cols == 0 || !quantBlock_.empty()) {
        return 0;
    }
    // Made anew here, since the id or the columns may have changed. An id without quantisers
    // leaves null and returns 0, which readQuantized treats as an error.
    idQuantizer_ = quantizersFromId(id_, cols, zeroFlag);
    return idQuantizer_ ? idQuantizer_->coveredCols() : 0;
}

// Without columns there is nothing to build for, so the block is merely checked, and
// updateQuantizers builds the quantisers once there are some.
void UntypedFeatureObject::parseQuantBlock(std::span<const std::uint8_t> block) {
    if (const std::uint32_t cols = getMatrixInfo().cols; cols != 0) {
        streamQuantizer_ = quantizersFromBlock(block, cols);
    } else {
        checkQuantBlock(block);
    }
}

// The block has been found to hold exactly its records.
std::size_t UntypedFeatureObject::getQuantBlockSize() const {
    return streamQuantizer_ ? quantBlock_.size() : 0;
}

}  // namespace avfc
