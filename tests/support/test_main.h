#pragma once

// Test program entry points that keep going past a test function that
// throws. QTest reports the throw as "Caught unhandled exception" and then
// rethrows it, which would end the program with every later function unrun;
// here the functions are then run again one at a time, each on its own, so
// that one fault is reported as one failure and the rest still run.

#include <QApplication>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <exception>

namespace velmora_test {

inline bool isTestFunction(const QMetaMethod &method)
{
    if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
        || method.parameterCount() != 0)
        return false;
    const QByteArray name = method.name();
    return !name.endsWith("_data") && name != "init" && name != "cleanup" && name != "initTestCase"
        && name != "cleanupTestCase" && name != "initTestCase_data";
}

inline int runOneAtATime(QObject &testObject, const char *program)
{
    const QMetaObject *meta = testObject.metaObject();
    int failed = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (!isTestFunction(method))
            continue;
        const QStringList arguments {
            QString::fromLocal8Bit(program), QString::fromLatin1(method.name())};
        try {
            if (QTest::qExec(&testObject, arguments) != 0)
                ++failed;
        } catch (...) {
            ++failed;
        }
    }
    return failed;
}

inline int runAll(QObject &testObject, int argc, char **argv)
{
    try {
        return QTest::qExec(&testObject, argc, argv);
    } catch (...) {
        // Functions named on the command line were asked for one by one
        // already; there is nothing further to run.
        if (argc > 1)
            return 1;
        std::fputs("A test function threw; running each function on its own.\n", stderr);
        return qMax(1, runOneAtATime(testObject, argv[0]));
    }
}

} // namespace velmora_test

#define VELMORA_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return velmora_test::runAll(tc, argc, argv);                                               \
    }

#define VELMORA_TEST_GUILESS_MAIN(TestObject)                                                      \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return velmora_test::runAll(tc, argc, argv);                                               \
    }
