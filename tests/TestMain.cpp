// The entry of the test programs. It first leaves a mark, so that the
// launcher under Wine can tell a program that failed from one that Wine never
// got as far as starting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* mark = std::getenv("MARKSMITH_TEST_STARTED")) {
        if (std::FILE* file = std::fopen(mark, "wb")) std::fclose(file);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
