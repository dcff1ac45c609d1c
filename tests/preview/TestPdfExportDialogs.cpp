// The dialogs of an export and of the page settings: what they show and what they give back.
#include "TestEnvironment.h"
#include "preview/PageSettingsDialog.h"
#include "preview/PdfExportDialog.h"
#include "preview/PreviewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

// Each test drives a real dialog without a user: the print dialog is closed from a queued timer,
// and the other two are read and edited through the object names of their widgets.
class TestPdfExportDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Test mode points the standard locations at test folders, so whatever the dialogs store there
    // stays apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void printDialogCaptioned();
    void exportOptionsShownAndReturned();
    void pageSettingsUnitRemembered_data();
    void pageSettingsUnitRemembered();
};

void TestPdfExportDialogs::printDialogCaptioned()
{
    QString caption;
    // askPrint blocks in the print dialog's own event loop, so the check is queued beforehand. The
    // zero timer then finds the dialog as the active modal widget, keeps its title and rejects it,
    // and askPrint returns false.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        dialog->reject();
    });
    QPrinter printer;
    QVERIFY(!PreviewDialogs().askPrint(nullptr, &printer)); // cancelled: nothing to print
    QCOMPARE(caption, QStringLiteral("Print"));
}

void TestPdfExportDialogs::exportOptionsShownAndReturned()
{
    // Built from default options, so the fields below show those defaults.
    PdfExportDialog dialog{PdfExportOptions()};
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export to PDF"));
    const auto edit = [&](const char* name) { return dialog.findChild<QLineEdit*>(QLatin1String(name)); };
    const auto check = [&](const char* name) { return dialog.findChild<QCheckBox*>(QLatin1String(name)); };
    QCOMPARE(edit("AuthorEdit")->text(), QStringLiteral("FastReport"));
    QCOMPARE(edit("SubjectEdit")->text(), QStringLiteral("FastReport PDF export"));
    QVERIFY(edit("TitleEdit")->text().isEmpty());
    QVERIFY(edit("OwnerPasswordEdit")->text().isEmpty());
    QVERIFY(check("CompressedCheck")->isChecked());
    QVERIFY(check("PrintCheck")->isChecked() && check("CopyCheck")->isChecked());
    QVERIFY(!check("PrintScalingCheck")->isChecked());
    // Embedded fonts shows as on but greyed out, so it cannot be turned off here.
    QVERIFY(check("EmbeddedFontsCheck")->isChecked() && !check("EmbeddedFontsCheck")->isEnabled());

    edit("TitleEdit")->setText(QStringLiteral("Certificat N° 17"));
    edit("UserPasswordEdit")->setText(QStringLiteral("lecture"));
    check("CompressedCheck")->setChecked(false);
    check("PrintCheck")->setChecked(false);
    check("FitWindowCheck")->setChecked(true);
    // options() reads the widgets back: a user password alone makes isEncrypted true, and
    // allowModify stays true because its box was left alone.
    const PdfExportOptions options = dialog.options();
    QCOMPARE(options.title, QStringLiteral("Certificat N° 17"));
    QCOMPARE(options.author, QStringLiteral("FastReport"));
    QCOMPARE(options.userPassword, QStringLiteral("lecture"));
    QVERIFY(options.isEncrypted());
    QVERIFY(!options.compressed);
    QVERIFY(!options.allowPrint);
    QVERIFY(options.allowModify);
    QVERIFY(options.fitWindow);
}

// Unit index 0 shows centimetres and 1 shows inches; typing 2.5 cm gives 25 mm and typing 1 in
// gives 25.4 mm.
void TestPdfExportDialogs::pageSettingsUnitRemembered_data()
{
    QTest::addColumn<int>("unitIndex");
    QTest::addColumn<double>("typedLeft");
    QTest::addColumn<double>("expectedLeftMm");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("centimetres") << 0 << 2.5 << 25.0 << " cm";
    QTest::newRow("inches") << 1 << 1.0 << 25.4 << " in";
}

void TestPdfExportDialogs::pageSettingsUnitRemembered()
{
    QFETCH(int, unitIndex);
    QFETCH(double, typedLeft);
    QFETCH(double, expectedLeftMm);
    QFETCH(QString, suffix);
    {
        PageSettingsDialog dialog(QMarginsF(10, 10, 10, 10));
        dialog.findChild<QComboBox*>(QStringLiteral("UnitBox"))->setCurrentIndex(unitIndex);
        auto* left = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("LeftMarginSpin"));
        auto* top = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("TopMarginSpin"));
        QCOMPARE(left->suffix(), suffix);
        // 10 mm is 1.0 cm, or 10 / 25.4 = 0.3937 in, which the spin box holds as 0.394.
        QCOMPARE(top->value(), unitIndex == 1 ? 0.394 : 1.0); // 10 mm in the unit shown
        left->setValue(typedLeft);
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(qAbs(dialog.marginsMm().left() - expectedLeftMm) < 0.01);
        // Top was never typed in but is converted back from the rounded inch value, 0.394 × 25.4 =
        // 10.0076 mm, hence a looser tolerance than the one for left.
        QVERIFY(qAbs(dialog.marginsMm().top() - 10.0) < 0.05);
    }
    // The next time, the margins come up in the unit chosen.
    PageSettingsDialog again(QMarginsF(expectedLeftMm, 10, 10, 10));
    QCOMPARE(again.findChild<QComboBox*>(QStringLiteral("UnitBox"))->currentIndex(), unitIndex);
    QCOMPARE(again.findChild<QDoubleSpinBox*>(QStringLiteral("LeftMarginSpin"))->suffix(), suffix);
    QCOMPARE(again.findChild<QDoubleSpinBox*>(QStringLiteral("LeftMarginSpin"))->value(), typedLeft);
}

GPL_TEST_MAIN(TestPdfExportDialogs)
#include "TestPdfExportDialogs.moc"
