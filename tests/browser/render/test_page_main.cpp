// GoogleTest's main in a page: every test, then the exit code to the page (platform/web/browser_page.h).
#include <gtest/gtest.h>

#include "platform/web/browser_page.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    TellPageRunEnded(code);
    return code;
}
