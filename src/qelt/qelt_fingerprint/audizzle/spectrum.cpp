/*
 * Multiplies, sums and squares packed spectra. Slot 0 holds DC and slot 1 Nyquist, both real, so
 * they are handled apart from the loops over the (real, imaginary) pairs of bins 1 to n/2 - 1.
 * With n = 8 those are slots 2 to 7.
 */
#include "qelt/qelt_fingerprint/audizzle/spectrum.h"

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace audizzle {

void crossSpectrum(float* out, const float* a, const float* b, std::size_t n) {
    if (out == a || out == b) {
        throw InplaceOperation();
    }
    for (std::size_t i = 0; i < n && i < 2; ++i) {
        out[i] = a[i] * b[i];
    }
    for (std::size_t bin = 1; bin < n / 2; ++bin) {
        const std::size_t re = 2 * bin;
        const std::size_t im = re + 1;
        const float real = a[re] * b[re] + a[im] * b[im];
        const float imaginary = a[im] * b[re] - a[re] * b[im];
        out[re] = real;
        out[im] = imaginary;
    }
}

void sumPacked(const float* x, std::size_t n, float& re, float& im) {
    float real = n < 2 ? 0 : x[0] + x[1];
    float imaginary = 0;
    for (std::size_t bin = 1; bin < n / 2; ++bin) {
        real += x[2 * bin];
        imaginary += x[2 * bin + 1];
    }
    re = real;
    im = imaginary;
}

void powerSpectrum(float* out, const float* packed, std::size_t n) {
    if (n == 0) {
        return;
    }
    // Saved first because out may be packed itself: out[1] overwrites this slot, while later bins
    // write below what is still to be read. For n = 1 the only value serves as both ends, and both
    // writes to out[0] agree.
    const float nyquist = packed[n == 1 ? 0 : 1];
    out[0] = packed[0] * packed[0];
    for (std::size_t bin = 1; bin < n / 2; ++bin) {
        out[bin] = packed[2 * bin] * packed[2 * bin] + packed[2 * bin + 1] * packed[2 * bin + 1];
    }
    out[n / 2] = nyquist * nyquist;
}

}  // namespace audizzle
