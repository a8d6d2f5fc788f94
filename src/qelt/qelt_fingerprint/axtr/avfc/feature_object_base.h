// One named feature of a signature, whatever its element type: a matrix with one row per frame, the
// time that a row covers, and parameters. One thread uses an object at a time.
//
// Failures are FeatureObjException, or what the matrix and the quantisers throw. The object stays
// usable after any of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/param_maps.h"

struct MatrixInfo {
    std::string_view typeName;
    std::uint32_t rows;
    std::uint32_t cols;
    const void* data;  // lasts until the matrix next changes
};

class CFeatureObjectBase {
public:
    virtual ~CFeatureObjectBase() = default;

    // Replaces all that the object holds, and returns the bytes read. The stream may hold any bytes
    // at all, but must end where the span ends. A failure leaves the object partly filled.
    virtual std::size_t readFromStream(std::span<const std::uint8_t> stream) = 0;

    // Writes getStreamSize() bytes (docs/formats/auid.md) and returns that number. A name or key
    // may have 255 bytes and a map 255 entries; beyond that, both throw.
    virtual std::size_t writeToStream(std::span<std::uint8_t> buffer) = 0;
    virtual std::size_t getStreamSize() = 0;

    // The time per row travels only as this parameter. A stream without it reads back as 30 ms.
    virtual void storeMsPerRowParam() = 0;

    virtual std::uint64_t getDurationMs() const = 0;
    virtual bool isEmpty() const = 0;
    virtual MatrixInfo getMatrixInfo() const = 0;
    virtual const std::string& getName() const = 0;
    virtual std::string_view getTypeName() const = 0;

    // A copy with the rows nearest to a range of time, at least one. Duration 0 takes the rest.
    virtual std::unique_ptr<CFeatureObjectBase> createExcerpt(std::uint32_t skipMs,
                                                              std::uint32_t durationMs) const = 0;

    // Removes whole rows from the start, and returns the milliseconds that they covered.
    virtual std::uint32_t truncate(std::uint32_t ms) = 0;

    // Takes the rows of an object with the same element type and time per row, which may be this
    // one. Returns the new row count.
    virtual std::uint32_t append(const CFeatureObjectBase& other) = 0;

    // Makes room for more rows and returns how many fit in all; 0 while there are no columns.
    virtual std::uint32_t reserveRows(std::uint32_t count) = 0;

    virtual std::uint16_t getId() const = 0;

    // Stores the time per row as a parameter, then lists the parameters.
    virtual void print(std::ostream& out) = 0;

    virtual float getMsPerRow() const = 0;
    virtual void setMsPerRow(float ms) = 0;

    // A float is kept among the strings, as "%g" prints it.
    virtual void setIntParam(const std::string& name, int value) = 0;
    virtual void setFloatParam(const std::string& name, float value) = 0;
    virtual void setStringParam(const std::string& name, const std::string& value) = 0;

    // False, with `out` untouched, when there is no such parameter. An integer is looked for among
    // the integers and then among the strings. A text that is no number reads as 0.
    virtual bool getIntParam(int* out, std::string_view name, bool erase) = 0;
    virtual bool getFloatParam(float* out, std::string_view name, bool erase) = 0;
    virtual bool getStringParam(std::string* out, std::string_view name, bool erase) = 0;

    virtual avfc::ParamMap<int>& getIntParams() = 0;
    virtual avfc::ParamMap<std::string>& getParams() = 0;

    // Frees the frames and returns 0.
    virtual int releaseMatrix() = 0;
};
