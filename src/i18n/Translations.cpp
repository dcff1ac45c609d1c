#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The catalogues are resources of this library (see CMakeLists.txt).
const QString ownCatalogues = QStringLiteral(":/i18n");

bool install(QCoreApplication& application, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(name, folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void installOwn(QCoreApplication& application, const char* name)
{
    // Built into the binary by lrelease: a catalogue that fails to load is a build fault, not the user's.
    if (!install(application, QString::fromLatin1(name), ownCatalogues))
        qWarning("the catalogue %s is missing from the build", name);
}

} // namespace

namespace Translations {

bool installProgramFrench(QCoreApplication& application)
{
    installOwn(application, "messages_fr");
    installOwn(application, "windows_fr");
    // qt_fr is the catalogue of every Qt module the program uses (qtbase holds the dialogs' texts).
    return install(application, QStringLiteral("qt_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool installToolLanguage(QCoreApplication& application)
{
    // The messages' language: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as other command-line programs read it.
    const QStringList languages = QLocale::system().uiLanguages();
    if (languages.isEmpty() || QLocale(languages.first()).language() != QLocale::French)
        return false;
    installToolFrench(application);
    return true;
}

void installToolFrench(QCoreApplication& application)
{
    installOwn(application, "messages_fr");
    installOwn(application, "tool_fr");
}

} // namespace Translations
