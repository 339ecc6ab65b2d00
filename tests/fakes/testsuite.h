#pragma once
// The one test main. Each test file registers its class with VELDA_REGISTER_TEST, and one file
// of the folder's executable says VELDA_TEST_MAIN.
//
//   test_x                        every registered class
//   test_x Class [options]        one class
//   test_x Class::function [...]  one test function of one class (its _data rows included)
//   test_x --list                 every Class::function, one a line (CTest registers each)
//
// Other options are Qt Test's own (-v2, -maxwarnings ...).

#include <QCoreApplication>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace veldatest {

struct Entry
{
    const QMetaObject *meta;
    std::function<std::unique_ptr<QObject>()> make;
};

inline std::vector<Entry> &registry()
{
    static std::vector<Entry> tests;
    return tests;
}

struct Registrar
{
    Registrar(const QMetaObject *meta, std::function<std::unique_ptr<QObject>()> make)
    {
        registry().push_back({meta, std::move(make)});
    }
};

// The test functions of a class as Qt Test runs them: private slots without arguments,
// other than the set-up and clean-up slots and the _data tables.
inline QList<QByteArray> functionsOf(const QMetaObject *meta)
{
    QList<QByteArray> out;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        const QByteArray name = m.name();
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private ||
            m.parameterCount() != 0 || name.endsWith("_data") || name == "initTestCase" ||
            name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        out.append(name);
    }
    return out;
}

inline bool listRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0)
            return true;
    }
    return false;
}

inline int list()
{
    for (const Entry &e : registry()) {
        for (const QByteArray &f : functionsOf(e.meta))
            std::printf("%s::%s\n", e.meta->className(), f.constData());
    }
    return 0;
}

// Runs the classes the arguments choose; the exit code counts the classes that failed (1
// when the choice names no class).
inline int run(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString onlyClass;
    QString onlyFunction;
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-'))) {
        const QString choice = args.takeAt(1);
        const qsizetype sep = choice.indexOf(QLatin1String("::"));
        onlyClass = sep < 0 ? choice : choice.first(sep);
        if (sep >= 0)
            onlyFunction = choice.sliced(sep + 2);
    }
    if (!onlyFunction.isEmpty())
        args.insert(1, onlyFunction);
    int failed = 0;
    bool found = false;
    for (const Entry &e : registry()) {
        if (!onlyClass.isEmpty() && onlyClass != QLatin1String(e.meta->className()))
            continue;
        found = true;
        const std::unique_ptr<QObject> test = e.make();
        if (QTest::qExec(test.get(), args) != 0)
            ++failed;
    }
    if (!found) {
        std::fprintf(stderr, "no test class %s\n", qPrintable(onlyClass));
        return 1;
    }
    return failed;
}

} // namespace veldatest

#define VELDA_REGISTER_TEST(Class)                                                                 \
    static const veldatest::Registrar veldaRegistrar##Class(                                       \
        &Class::staticMetaObject, [] { return std::unique_ptr<QObject>(new Class); });

// AppClass is QCoreApplication for core tests, QApplication for widget tests. The list needs
// no application (CTest asks for it at build time, without a display).
#define VELDA_TEST_MAIN(AppClass)                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        if (veldatest::listRequested(argc, argv))                                                  \
            return veldatest::list();                                                              \
        AppClass app(argc, argv);                                                                  \
        return veldatest::run(argc, argv);                                                         \
    }
