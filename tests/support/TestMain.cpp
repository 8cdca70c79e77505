/*
 * Registers the content once, before GoogleTest runs any test.
 */
#include <gtest/gtest.h>

#include "content/Content.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    content::RegisterContent();
    return RUN_ALL_TESTS();
}
