#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/qt/qt_platform.h"

namespace pastrel {
// The one platform (and QApplication) of the test run.
qt_platform* test_platform = nullptr;
}  // namespace pastrel

int main(int argc, char** argv) {
    // Widgets without a display; no connection to an X server either.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    auto plat = std::make_unique<pastrel::qt_platform>(argc, argv);
    pastrel::test_platform = plat.get();
    return RUN_ALL_TESTS();
}
