// A fixture for tests that install a copy of the release: the stand-in
// browser registered, no bundle's name inherited from the test's own
// environment, and the product ended after each test.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class ReleaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string source;  // the copy of the release
    std::string dir;     // the default install folder
};

}  // namespace testing_support
