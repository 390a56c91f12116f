#pragma once

#include "testhome.h"

#include <QCoreApplication>
#include <QTest>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

// As QTEST_MAIN and QTEST_GUILESS_MAIN, with a home of the test's own set up before the
// application object, so that a test run by hand never touches the user's files.
#define BRISOLVA_TEST_MAIN_WITH(TestObject, Application)                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        const TestHome home;                                                                       \
        Application app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

#define BRISOLVA_TEST_GUILESS_MAIN(TestObject) BRISOLVA_TEST_MAIN_WITH(TestObject, QCoreApplication)

#ifdef QT_WIDGETS_LIB
#define BRISOLVA_TEST_MAIN(TestObject) BRISOLVA_TEST_MAIN_WITH(TestObject, QApplication)
#endif
