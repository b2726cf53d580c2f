// One QApplication for the whole test binary, as widgets and timers need it.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the cases (CTest does, at build time) needs no application,
    // nor the display it would look for.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
