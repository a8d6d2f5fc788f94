/*
 * Checks a real FFT and the functions that work on its packed spectra. A packed spectrum holds the
 * real DC and Nyquist terms at indices 0 and 1, followed by pairs of real and imaginary parts.
 */
#include "qelt/qelt_fingerprint/audizzle/spectrum.h"

#include <gmock/gmock.h>

#include "qelt/qelt_fingerprint/audizzle/fft.h"
#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::ElementsAre;
using Floats = std::vector<float>;

TEST(KitFft, EachModeScalesItsDirection) {
    // Mode 0 divides by 16 going forward, mode 1 going back, and mode 2 by the root, 4, both ways.
    // Mode 3 doesn't scale, so a round trip multiplies by 16, and the unknown mode 77 acts like
    // it.
    for (const auto& [mode, forwardGain, roundTripGain] :
         {std::tuple{0U, 1.0F / 16, 1.0F}, {1, 1, 1}, {2, 0.25, 1}, {3, 1, 16}, {77, 1, 16}}) {
        const FFT fft(16, mode);
        Floats impulse(16);
        impulse[0] = 1;
        Floats spectrum(16);
        EXPECT_EQ(fft.forward(spectrum.data(), impulse.data()), 0);
        for (std::size_t i = 0; i < 16; ++i) {
            // An impulse has the same real value at all frequencies and no imaginary parts, which
            // sit at the odd indices above 1.
            EXPECT_EQ(spectrum[i], i > 1 && i % 2 == 1 ? 0 : forwardGain) << mode << ", " << i;
        }
        EXPECT_EQ(fft.inverse(impulse.data(), spectrum.data()), 0);
        EXPECT_FLOAT_EQ(impulse[0], roundTripGain) << mode;
    }
}

TEST(KitFft, RefusesSizesItCannotDo) {
    EXPECT_TRUE(throwsError<InvalidArgument>([] { return FFT(6, kFftUnscaled); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([] { return FFT(0, kFftUnscaled); }));
    EXPECT_TRUE(throwsError<RuntimeError>([] { return FFT(std::size_t{1} << 40, kFftUnscaled); }));
}

TEST(PackedSpectra, TreatDcAndNyquistAsReal) {
    Floats a{2, 3, 1, 2, 0, 1};
    const Floats b{5, 7, 3, 4, 1, 0};
    Floats out(6);
    crossSpectrum(out.data(), a.data(), b.data(), 6);
    // The second input is conjugated: (1 + 2i)(3 - 4i) = 11 + 2i. DC and Nyquist are multiplied on
    // their own, 2 * 5 and 3 * 7.
    EXPECT_THAT(out, ElementsAre(10, 21, 11, 2, 0, 1));
    EXPECT_TRUE(
        throwsError<InvalidArgument>([&] { crossSpectrum(a.data(), b.data(), a.data(), 6); },
                                     "cannot perform inplace operation"));

    sumPacked(a.data(), 6, out[0], out[1]);
    sumPacked(a.data(), 1, out[2], out[3]);
    out.resize(4);
    EXPECT_THAT(out, ElementsAre(6, 3, 0, 0));

    powerSpectrum(out.data(), a.data(), 6);
    // Six packed values give four powers, with Nyquist moved to the end: 2 * 2, 1 + 4, 0 + 1 and 3
    // * 3.
    EXPECT_THAT(out, ElementsAre(4, 5, 1, 9));
}

}  // namespace

}  // namespace audizzle
