// A result depends on the audio, and on nothing about the machine, the host or the writes.
#include <cfenv>
#include <clocale>
#include <cstdlib>
#include <locale>

#include "platform/cpu_path.h"
#include "whole_module/driver.h"

namespace test {
namespace {

// Each test compares its own runs with a baseline that the fixture makes first, under the default
// CPU path, locale and floating-point environment.
class SameBytes : public EachAlgorithm {
protected:
    void SetUp() override {
        // Without these checks, two runs that fail alike or put out nothing would compare equal.
        ASSERT_EQ(expected.firstFailure, ZPSDK_SUCCESS);
        ASSERT_GT(expected.size, 0U);
    }

    Outcome run(std::size_t writeSize = 16384) {
        return runStream(module, GetParam(), input, writeSize);
    }

    RunningModule module;
    Input input = inputFor(GetParam(), kCdRate);
    // Must stay declared after module and input, since members are initialised in that order and
    // run() reads both.
    Outcome expected = run();
};

TEST_P(SameBytes, OnEveryCpuPath) {
    for (const platform::CpuPath path : platform::availableCpuPaths()) {
        const platform::ForcedCpuPath forced(path);
        EXPECT_EQ(run(), expected) << platform::cpuPathName(path);
    }
}

TEST_P(SameBytes, ForAnySizeOfTheWrites) {
    // 61 is 15 stereo frames of 4 bytes and one byte over, so writes split even a sample; the last
    // size offers the whole input at once.
    for (const std::size_t size : {std::size_t{61}, std::size_t{4099}, input.pcm.size()}) {
        EXPECT_EQ(run(size), expected) << size;
    }
}

struct GermanNumbers : std::numpunct<char> {
    [[nodiscard]] char do_decimal_point() const override { return ','; }
    [[nodiscard]] char do_thousands_sep() const override { return '.'; }
    [[nodiscard]] std::string do_grouping() const override { return "\3"; }
};

TEST_P(SameBytes, InAHostWithADecimalCommaThatRoundsUpAndTraps) {
    setenv("LOCPATH", ZPSDK_TEST_LOCALES, 1);
    // A locale with a facet of its own has no name, so this leaves the C locale alone and
    // setlocale must follow.
    std::locale::global(std::locale(std::locale::classic(), new GermanNumbers));
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_UPWARD);
    feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);

    const Outcome outcome = run();
    // Volatile keeps the sum at run time: to nearest it would be exactly 1, upwards it is the next
    // float.
    const volatile float tiny = 1e-20F;
    const volatile float sum = 1 + tiny;

    std::fesetenv(FE_DFL_ENV);
    std::locale::global(std::locale::classic());
    EXPECT_EQ(outcome, expected);
    EXPECT_GT(sum, 1) << "the host's rounding was not put back";
}

INSTANTIATE_TEST_SUITE_P(All, SameBytes, EachAlgorithm::values(), EachAlgorithm::name);

}  // namespace
}  // namespace test
