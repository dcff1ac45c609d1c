// gpl-attest-db: the attestation database without a window; the commands are in Commands.cpp's table.
#include "Commands.h"
#include "i18n/Translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Certificates need fonts and a paint system but never a window: they are drawn offscreen whatever DISPLAY
    // and QT_QPA_PLATFORM say, since a display named but out of reach would abort the tool.
    const bool drawsPages = Commands::drawsPages(arguments);
    if (drawsPages)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (drawsPages)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    Translations::installToolLanguage(*app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandIo io{out, err};
    return Commands::run(QCoreApplication::arguments().mid(1), io);
}
