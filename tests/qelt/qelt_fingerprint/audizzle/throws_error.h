// Checks what the kit throws, which GoogleTest can't read since it is no std::exception.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace test {

// With no text, any will do.
template <typename Error, typename Action>
testing::AssertionResult throwsError(Action action, std::string_view text = {}) {
    try {
        action();
    } catch (const audizzle::ExceptionInterface& error) {
        const bool isExpected = dynamic_cast<const Error*>(&error) != nullptr &&
                                (text.empty() || text == error.message());
        return testing::AssertionResult(isExpected) << "threw \"" << error.message() << '"';
    }
    return testing::AssertionFailure() << "threw nothing";
}

}  // namespace test
