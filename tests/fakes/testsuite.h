#pragma once
// One test executable per folder holds several test classes: each file registers its class
// with VELDA_REGISTER_TEST, and one file of the folder says VELDA_TEST_MAIN.

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace veldatest {

inline std::vector<std::function<std::unique_ptr<QObject>()>> &registry()
{
    static std::vector<std::function<std::unique_ptr<QObject>()>> tests;
    return tests;
}

struct Registrar
{
    explicit Registrar(std::function<std::unique_ptr<QObject>()> make)
    {
        registry().push_back(std::move(make));
    }
};

// Runs every registered class; the exit code counts the classes that failed.
inline int runAll(int argc, char **argv)
{
    int failed = 0;
    for (const auto &make : registry()) {
        const std::unique_ptr<QObject> test = make();
        if (QTest::qExec(test.get(), argc, argv) != 0)
            ++failed;
    }
    return failed;
}

} // namespace veldatest

#define VELDA_REGISTER_TEST(Class)                                                                 \
    static const veldatest::Registrar veldaRegistrar##Class(                                       \
        [] { return std::unique_ptr<QObject>(new Class); });

// AppClass is QCoreApplication for core tests, QApplication for widget tests.
#define VELDA_TEST_MAIN(AppClass)                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        AppClass app(argc, argv);                                                                  \
        return veldatest::runAll(argc, argv);                                                      \
    }
