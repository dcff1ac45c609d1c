// Qt's own dialogs speak French whatever the system language (the test runs under fr_FR, ar_DZ and en_US),
// and the windows stay left to right.
#include "i18n/Translations.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestToolkitFrench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardButtonsAreFrench_data();
    void standardButtonsAreFrench();
    void fileDialogIsFrench();
    void questionsCaptions_data();
    void questionsCaptions();
};

void TestToolkitFrench::initTestCase()
{
    // The call returns false when Qt's French catalogue cannot be loaded, and the message names
    // the package that provides it.
    QVERIFY2(Translations::installProgramFrench(*qApp),
             "Qt's French catalogue is not installed (qt6-translations-l10n)");
    // French is left to right: the fixed windows keep their places under an Arabic system language too.
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
}

void TestToolkitFrench::standardButtonsAreFrench_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << QMessageBox::Cancel << QStringLiteral("Annuler");
    QTest::newRow("save") << QMessageBox::Save << QStringLiteral("Enregistrer");
    QTest::newRow("close") << QMessageBox::Close << QStringLiteral("Fermer");
    QTest::newRow("yes") << QMessageBox::Yes << QStringLiteral("Oui");
    QTest::newRow("no") << QMessageBox::No << QStringLiteral("Non");
}

void TestToolkitFrench::standardButtonsAreFrench()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("m"), button);
    // Qt button texts can carry "&" mnemonic markers, so these are stripped before comparing.
    QCOMPARE(box.button(button)->text().remove(QLatin1Char('&')), text);
}

void TestToolkitFrench::fileDialogIsFrench()
{
    // The dialog the PDF export and the spreadsheets use: Qt's own, not the desktop's.
    QFileDialog dialog(nullptr, QStringLiteral("Exporter"));
    // Without this option, a native dialog might replace Qt's widgets, and the children looked up
    // by name below would not exist.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // These object names belong to the widgets inside Qt's own file dialog.
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    const auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(lookIn && fileName && buttons);
    QCOMPARE(lookIn->text(), QStringLiteral("Voir dans :"));
    QCOMPARE(fileName->text().remove(QLatin1Char('&')), QStringLiteral("Nom de fichier :"));
    QStringList captions;
    for (const QAbstractButton* b : buttons->buttons())
        captions << b->text().remove(QLatin1Char('&'));
    // Sorting removes the platform's button order from the comparison.
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("Annuler"), QStringLiteral("Enregistrer")}));
    QCOMPARE(dialog.layoutDirection(), Qt::LeftToRight);
}

void TestToolkitFrench::questionsCaptions_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    // The program's own questions ask in French; the delete box keeps its English captions.
    QTest::newRow("program's question") << false << QStringLiteral("&Oui") << QStringLiteral("&Non");
    QTest::newRow("delete box") << true << QStringLiteral("&Yes") << QStringLiteral("&No");
}

void TestToolkitFrench::questionsCaptions()
{
    QFETCH(bool, english);
    const auto captions = english ? MessageBoxes::Captions::English : MessageBoxes::Captions::French;
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QStringList seen;
    QString defaultCaption;
    // The zero-delay call runs inside askWarning's modal loop: it records the box's captions,
    // title and default button, then answers No.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text() << box->windowTitle();
        // The default button is read as it is shown, to check that the No passed to askWarning
        // becomes that button.
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->button(QMessageBox::No)->click();
    });
    const auto answer = MessageBoxes::askWarning(nullptr, MessageBoxes::questionTitle(), QStringLiteral("?"),
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No, captions);
    QCOMPARE(answer, QMessageBox::No);
    // The title comes from questionTitle() and reads "Attention" with either set of captions.
    QCOMPARE(seen, (QStringList{yes, no, QStringLiteral("Attention")}));
    QCOMPARE(defaultCaption, no);
}

QTEST_MAIN(TestToolkitFrench)
#include "TestToolkitFrench.moc"
