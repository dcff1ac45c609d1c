/*
 * Routes every message box through run, which hands the request to the handler set by setHandler
 * when there is one, or else shows a modal QMessageBox. showError and askWarning only build a
 * Request, and programTitle and errorText shape the error box's title and text.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileInfo>

namespace {
MessageBoxes::Handler& handler()
{
    // Built on first call and empty until setHandler fills it, so run shows real boxes by default.
    static MessageBoxes::Handler instance;
    return instance;
}
} // namespace

void MessageBoxes::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

QString MessageBoxes::programTitle(const QString& programFilePath)
{
    QString name = QFileInfo(programFilePath).fileName();
    // Example: "/opt/app/REPORT.exe" gives fileName "REPORT.exe", is cut at its first dot to
    // "REPORT", and the next line makes it "Report". A name with no dot is kept whole.
    name = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

QString MessageBoxes::errorText(const QString& message)
{
    // "Disk full" ends in 'l', which sorts after '.', so it becomes "Disk full.". "Done!" ends in
    // '!', which sorts before '.', so it is kept as it is, as are an empty message and one already
    // ending in '.'.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString MessageBoxes::questionTitle()
{
    //: Title of the program's own yes/no questions (the delete box keeps its own English title).
    return tr("Warning");
}

void MessageBoxes::showError(QWidget* parent, const QString& message)
{
    run(parent, {QMessageBox::Critical, programTitle(QCoreApplication::applicationFilePath()), errorText(message),
                 QMessageBox::Ok, QMessageBox::Ok});
}

QMessageBox::StandardButton MessageBoxes::askWarning(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, Captions captions)
{
    return run(parent, {QMessageBox::Warning, title, text, buttons, defaultButton, captions});
}

QMessageBox::StandardButton MessageBoxes::run(QWidget* parent, const Request& request)
{
    if (handler())
        return handler()(request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setDefaultButton(request.defaultButton);
    box.setTextFormat(Qt::PlainText); // database messages quote stored values
    // Our own captions with access keys, whatever the toolkit's translation; the English pair is fixed.
    const bool french = request.captions == Captions::French;
    if (auto* yes = box.button(QMessageBox::Yes))
        yes->setText(french ? tr("&Yes") : QStringLiteral("&Yes"));
    if (auto* no = box.button(QMessageBox::No))
        no->setText(french ? tr("&No") : QStringLiteral("&No"));
    box.exec();
    auto* clicked = box.clickedButton();
    // A box closed with no button recorded as clicked reports NoButton.
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}
