#pragma once
// The window's tests are one program (window_tests_main.cpp). Each ui_*.cpp ends with
// VELLICOR_UI_TEST(ItsTestClass) in place of QTEST_MAIN: that registers the class under its file's
// name, and the program runs the one named on its command line as QTEST_MAIN's own main would.
#include <QApplication>
#include <QTest>

namespace ui_test {

using TestRun = int (*)(int argc, char* argv[]);

// Registers the test class of the file at sourcePath; returns true, so that a file's registration
// is the initialiser of a variable.
bool RegisterTest(const char* sourcePath, const char* className, TestRun run);

} // namespace ui_test

// What QTEST_MAIN does, in a function of the file's own: initMain, the application (pixel sizes at
// 96 dpi, as Qt Test sets them), the test object, the source folder for QFINDTESTDATA, and the run.
#define VELLICOR_UI_TEST(TestObject)                                                     \
    namespace {                                                                          \
    int RunThisFilesTest(int argc, char* argv[]) {                                       \
        QTest::Internal::callInitMain<TestObject>();                                     \
        QApplication app(argc, argv);                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                         \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return QTest::qExec(&tc, argc, argv);                                            \
    }                                                                                    \
    [[maybe_unused]] const bool registeredTest =                                         \
        ui_test::RegisterTest(__FILE__, #TestObject, RunThisFilesTest);                  \
    }
