#pragma once

#include <QtTest>

#include <cstdlib>

// The windows' tests see the windows as the program shows them: in French through the program's catalogues.
#if defined(GPL_TEST_WINDOWS)
#include "i18n/Translations.h"
#define GPL_TEST_INSTALL_CATALOGUES(app) Translations::installProgramFrench(app)
#else
#define GPL_TEST_INSTALL_CATALOGUES(app) static_cast<void>(app)
#endif

// The application object of the lowest layer the test links: store tests run without Qt Gui.
#if defined(QT_WIDGETS_LIB)
using GplTestApplication = QApplication;
#elif defined(QT_GUI_LIB)
using GplTestApplication = QGuiApplication;
#else
using GplTestApplication = QCoreApplication;
#endif

/// Runs a QtTest class with the offscreen platform, a French locale and a fixed time zone, whatever the
/// machine, so that dates and windows do not depend on where the tests run; the windows' tests also get the
/// program's French catalogues, which main() installs.
#define GPL_TEST_MAIN(TestClass)                                                                                       \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        qputenv("LC_ALL", "fr_FR.UTF-8");                                                                              \
        qputenv("LANG", "fr_FR.UTF-8");                                                                                \
        qputenv("TZ", "Africa/Algiers");                                                                               \
        GplTestApplication app(argc, argv);                                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        GPL_TEST_INSTALL_CATALOGUES(app);                                                                              \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
