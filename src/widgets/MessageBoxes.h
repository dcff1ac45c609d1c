#pragma once

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

/// Every message box of the program goes through here, so that tests can answer them without a person.
class MessageBoxes
{
    Q_DECLARE_TR_FUNCTIONS(MessageBoxes)

public:
    /// The captions of Yes and No: the program's questions ask in French; the delete box keeps the English
    /// captions it always had, which operators know.
    enum class Captions { French, English };

    struct Request
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        Captions captions = Captions::French;
    };
    using Handler = std::function<QMessageBox::StandardButton(const Request&)>;

    /// The error box: the program's title, the message with a final "." added where it ends in a
    /// character that sorts after ".", an error icon and OK.
    static void showError(QWidget* parent, const QString& message);
    /// A warning with the given buttons; returns the button chosen (Escape or the close box: NoButton).
    static QMessageBox::StandardButton askWarning(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  Captions captions = Captions::French);

    /// Title rule: the program file's name without folder, cut at its first ".", every character after
    /// the first in lower case.
    static QString programTitle(const QString& programFilePath);
    static QString errorText(const QString& message);
    /// The title of the program's own questions.
    static QString questionTitle();

    /// Test seam: while set, boxes are not shown; the handler sees each request and gives the answer.
    static void setHandler(Handler handler);

private:
    static QMessageBox::StandardButton run(QWidget* parent, const Request& request);
};
