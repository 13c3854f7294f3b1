// The C++ library's own errors, thrown by toolkit/Application.cpp's
// replacements of its throw functions: a tk::Error the error box shows, with
// the library's message, its numbers filled in.
#include "toolkit/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(LibraryErrors, AreErrorsWithTheLibrarysMessage) {
    struct Case {
        const char* Name;
        std::function<void()> Fault;
        const char* Message;
    };
    const Case cases[] = {
        {"string position past the end", [] { (void)std::string("ab").substr(5); },
         "basic_string::substr: __pos (which is 5) > this->size() (which is 2)"},
        {"wide string position past the end", [] { (void)std::wstring(L"abc").at(7); },
         "basic_string::at: __n (which is 7) >= this->size() (which is 3)"},
        {"vector index past the end", [] { (void)std::vector<int>(1).at(3); },
         "vector::_M_range_check: __n (which is 3) >= this->size() (which is 1)"},
        {"vector grown past its limit",
         [] {
             std::vector<int> values;
             values.reserve(values.max_size() + 1);
         },
         "vector::reserve"},
        {"string grown past its limit",
         [] {
             std::string text;
             text.append(text.max_size() + 1, 'x');
         },
         "basic_string::_M_replace_aux"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        try {
            test.Fault();
            ADD_FAILURE() << "no exception";
        } catch (const tk::Error& error) {
            EXPECT_STREQ(error.what(), test.Message);
        }
    }
}

}  // namespace
