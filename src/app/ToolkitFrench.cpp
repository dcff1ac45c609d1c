#include "ToolkitFrench.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ToolkitFrench {

bool install(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // qt_fr is the catalogue of every Qt module the program uses (qtbase holds the dialogs' texts).
    if (!translator->load(QStringLiteral("qt_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace ToolkitFrench
