#include "TemporaryHome.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "identity/IdentityDialog.h"
#include "output/PreparedDocument.h"
#include "preview/CertificatePreview.h"
#include "preview/PreviewWindow.h"
#include "sqlcipher/SqlCipherStore.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace {

/// The identity dialog once it is on the screen, or nullptr after a few seconds.
IdentityDialog* shownDialog(QWidget& window)
{
    IdentityDialog* dialog = nullptr;
    // A dialog closed earlier may wait for its deletion beside the one on the screen.
    const bool shown = QTest::qWaitFor([&] {
        for (IdentityDialog* candidate : window.findChildren<IdentityDialog*>(QStringLiteral("IdentityDialog"))) {
            if (candidate->isVisible())
                dialog = candidate;
        }
        return dialog != nullptr;
    });
    return shown ? dialog : nullptr;
}

QString labelText(QWidget& window, const char* name)
{
    auto* label = window.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

class TestIdentityDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartAsksOnceAndSavingShowsTheNewIdentity();
    void completeIdentityIsNotAskedFor();
    void valueCutShortIsMarkedAndRefused();
    void firstStartWaysOut_data();
    void firstStartWaysOut();

private:
    QList<MessageBoxes::Request> m_boxes;
    /// The answer to questions that offer it.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

void TestIdentityDialog::init()
{
    m_boxes.clear();
    m_answer = QMessageBox::Ok;
    MessageBoxes::setHandler([this](const MessageBoxes::Request& request) {
        m_boxes.append(request);
        return request.buttons.testFlag(m_answer) ? m_answer : QMessageBox::Ok;
    });
}

void TestIdentityDialog::cleanup()
{
    MessageBoxes::setHandler({});
    CertificatePreview::setOpenedHandler({});
}

void TestIdentityDialog::firstStartAsksOnceAndSavingShowsTheNewIdentity()
{
    TemporaryHome home;
    TestDatabase database;
    QVERIFY(home.isValid() && database.isValid());
    {
        Application app;
        EntryWindow& window = app.entryWindow();
        window.show();
        QCOMPARE(labelText(window, "Panel5Caption"), QStringLiteral("PRIX : 3000 DA"));
        QCOMPARE(labelText(window, "CreditsLine1"), QStringLiteral("VARNEK"));

        // No address and no telephone yet: the dialog comes by itself, filled with the defaults.
        IdentityDialog* dialog = shownDialog(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->field(QStringLiteral("name"))->objectName(), QStringLiteral("IdentityEdit_name"));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_approval"))->text(),
                 QStringLiteral("N 27/GPL.C/2015"));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_phone"))->text(), QString());

        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_name"));
        name->clear();
        QTest::keyClicks(name, QStringLiteral("ATELIER SAHLI"));
        dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_phone"))->setText(QStringLiteral("031 00 00 00"));
        dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_address_ar"))
            ->setText(QStringLiteral("حي الأمير، قسنطينة"));
        dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_price"))->setText(QStringLiteral("4200 DA"));
        // The field keeps no more than the database does.
        auto* town = dialog->findChild<QLineEdit*>(QStringLiteral("IdentityEdit_town"));
        town->setText(QString(300, QLatin1Char('t')));
        QCOMPARE(town->text().size(), WorkshopIdentity::maxLength);
        town->setText(QStringLiteral("Constantine"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());

        QCOMPARE(labelText(window, "Panel5Caption"), QStringLiteral("PRIX : 4200 DA"));
        QCOMPARE(labelText(window, "CreditsLine1"), QStringLiteral("ATELIER SAHLI"));
        QCOMPARE(labelText(window, "CreditsLine2"), QStringLiteral("Constantine"));
        QCOMPARE(labelText(window, "CreditsLine3"), QStringLiteral("Tél : 031 00 00 00"));
        SqlCipherStore reader;
        WorkshopIdentity stored;
        DbError error;
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.text()));
        QCOMPARE(stored.name(), QStringLiteral("ATELIER SAHLI"));
        QCOMPARE(stored.addressArabic(), QStringLiteral("حي الأمير، قسنطينة"));
        QCOMPARE(stored.approval(), QStringLiteral("N 27/GPL.C/2015"));

        // Ctrl+I opens it again with what is stored; Cancel changes nothing.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
        dialog = shownDialog(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->field(QStringLiteral("town"))->text(), QStringLiteral("Constantine"));
        dialog->field(QStringLiteral("town"))->setText(QStringLiteral("Annaba"));
        dialog->reject();
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.text()));
        QCOMPARE(stored.town(), QStringLiteral("Constantine"));
        // The credits panel offers the same action on a right click.
        auto* credits = window.findChild<QWidget*>(QStringLiteral("Panel2"));
        QCOMPARE(credits->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(credits->actions().contains(window.findChild<QAction*>(QStringLiteral("IdentityAction"))));
    }
    // Emptied again elsewhere, the identity is not asked for a second time.
    SqlCipherStore writer;
    DbError error;
    QVERIFY2(writer.writeIdentity({{QStringLiteral("phone"), QString()}}, &error), qPrintable(error.text()));
    Application again;
    again.entryWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&again.entryWindow()));
    QTest::qWait(200);
    QVERIFY(!again.entryWindow().findChild<IdentityDialog*>());
    QCOMPARE(labelText(again.entryWindow(), "CreditsLine1"), QStringLiteral("ATELIER SAHLI"));
    QVERIFY(m_boxes.isEmpty());
}

void TestIdentityDialog::completeIdentityIsNotAskedFor()
{
    TemporaryHome home;
    TestDatabase database;
    QVERIFY(home.isValid() && database.isValid());
    {
        SqlCipherStore writer;
        DbError error;
        QVERIFY2(writer.writeIdentity({{QStringLiteral("address_ar"), QStringLiteral("وهران")},
                                       {QStringLiteral("phone"), QStringLiteral("041")}},
                                      &error),
                 qPrintable(error.text()));
    }
    Application app;
    app.entryWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.entryWindow()));
    QTRY_COMPARE(labelText(app.entryWindow(), "CreditsLine3"), QStringLiteral("Tél : 041"));
    QVERIFY(!app.entryWindow().findChild<IdentityDialog*>());
    QVERIFY(m_boxes.isEmpty());
}

void TestIdentityDialog::valueCutShortIsMarkedAndRefused()
{
    IdentityDialog dialog;
    dialog.setIdentity(WorkshopIdentity());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy saves(&dialog, &IdentityDialog::saveRequested);
    QLineEdit* name = dialog.field(QStringLiteral("name"));
    QLineEdit* town = dialog.field(QStringLiteral("town"));

    // Marked as it is typed: a long name that still wraps whole is fine, one beyond the room is not.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    QVERIFY(!name->property("cutShort").toBool());
    const QString tooLong = QStringLiteral("ATELIER ").repeated(30).trimmed();
    QTest::keyClicks(name, QLatin1Char(' ') + tooLong);
    QVERIFY(name->property("cutShort").toBool());
    QVERIFY2(name->toolTip().contains(QStringLiteral("Memo16")), qPrintable(name->toolTip()));
    QVERIFY(!town->property("cutShort").toBool());

    // Save is refused, naming the box, and every field keeps what was typed.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
    QCOMPARE(saves.count(), 0);
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("IdentityMessage"));
    QVERIFY(message->isVisible());
    QVERIFY2(message->text().contains(QStringLiteral("Nom de l'installateur")) &&
                 message->text().contains(QStringLiteral("Memo16")),
             qPrintable(message->text()));
    QCOMPARE(name->text(),
             (QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID ") + tooLong).left(WorkshopIdentity::maxLength));
    QVERIFY(dialog.isVisible());

    // Shortened, the mark goes and the save goes through.
    name->setText(QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    QVERIFY(!name->property("cutShort").toBool());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    using Values = QMap<QString, QString>;
    const Values saved = saves.first().first().value<Values>();
    QCOMPARE(saved.value(QStringLiteral("name")), QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));

    // An identity given whole (as stored, or set by the tool) is marked as it is shown, not only as it is typed.
    WorkshopIdentity stored;
    stored.setValue(QStringLiteral("name"), tooLong);
    dialog.setIdentity(stored);
    QVERIFY(name->property("cutShort").toBool());
    QVERIFY(!town->property("cutShort").toBool());
    stored.setValue(QStringLiteral("name"), QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    dialog.setIdentity(stored);
    QVERIFY(!name->property("cutShort").toBool());
}

void TestIdentityDialog::firstStartWaysOut_data()
{
    QTest::addColumn<QString>("wayOut");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save") << "save" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
}

void TestIdentityDialog::firstStartWaysOut()
{
    QFETCH(QString, wayOut);
    QFETCH(bool, saved);
    TemporaryHome home;
    TestDatabase database;
    QVERIFY(home.isValid() && database.isValid());
    {
        SqlCipherStore writer;
        DbError error;
        QVERIFY2(writer.insertRecord(TestDatabase::sampleRecord(4), &error), qPrintable(error.text()));
    }
    // The names each preview printed: the record's certificate goes on whatever the answer.
    QStringList printedNames;
    CertificatePreview::setOpenedHandler([&printedNames](PreviewWindow* preview) {
        printedNames << preview->document().identity().name();
        QTimer::singleShot(0, preview, &PreviewWindow::reject);
    });
    const QString reminder = QStringLiteral("Identité de l'atelier à enregistrer\nهوية الورشة غير مسجلة بعد");

    for (int run = 0; run < 2; ++run) {
        m_boxes.clear();
        printedNames.clear();
        Application app;
        EntryWindow& window = app.entryWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* button = window.findChild<QToolButton*>(QStringLiteral("IdentityButton"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        if (run == 1 && saved) {
            // Saved once in the database: no dialog, no reminder, no question.
            QTest::qWait(200);
            QVERIFY(!window.findChild<IdentityDialog*>());
            QTRY_COMPARE(button->text(), QStringLiteral("Identité de l'atelier…"));
            Q_EMIT window.certificateRequested(TestDatabase::sampleRecord(4).certificateNumber);
            QCOMPARE(printedNames, QStringList{QStringLiteral("ATELIER SAHLI")});
            QVERIFY(m_boxes.isEmpty());
            break;
        }
        // Never saved: the dialog comes at every start and says what it is for, and the window reminds.
        IdentityDialog* dialog = shownDialog(window);
        QVERIFY(dialog);
        auto* purpose = dialog->findChild<QLabel*>(QStringLiteral("IdentityPurpose"));
        QVERIFY(purpose && purpose->isVisible());
        QCOMPARE(purpose->text(), IdentityDialog::purposeText());
        QCOMPARE(button->text(), reminder);

        if (wayOut == QLatin1String("save")) {
            dialog->field(QStringLiteral("name"))->setText(QStringLiteral("ATELIER SAHLI"));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
        } else if (wayOut == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QTRY_VERIFY(!window.findChild<IdentityDialog*>() || !dialog->isVisible());
        QCOMPARE(button->text(), saved ? QStringLiteral("Identité de l'atelier…") : reminder);

        // A certificate shown afterwards: asked once per run while unsaved. The escape row's second run
        // answers "fill it in first", and the certificate then names the workshop just saved.
        const bool fillFirst = !saved && run == 1 && wayOut == QLatin1String("escape");
        m_answer = fillFirst ? QMessageBox::No : QMessageBox::Yes;
        if (fillFirst) {
            QTimer::singleShot(0, &window, [&window] {
                IdentityDialog* asked = shownDialog(window);
                if (!asked) {
                    // Leaves the question's dialog, whatever it is, so that the test fails rather than hangs.
                    for (IdentityDialog* open : window.findChildren<IdentityDialog*>())
                        open->reject();
                    return;
                }
                asked->field(QStringLiteral("name"))->setText(QStringLiteral("ATELIER NOUR"));
                QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
            });
        }
        const QString number = TestDatabase::sampleRecord(4).certificateNumber;
        Q_EMIT window.certificateRequested(number);
        Q_EMIT window.certificateRequested(number);
        QCOMPARE(m_boxes.size(), saved ? 0 : 1);
        if (!saved) {
            QCOMPARE(m_boxes.first().icon, QMessageBox::Warning);
            QVERIFY2(m_boxes.first().text.contains(QStringLiteral("n'a jamais été enregistrée")) &&
                         m_boxes.first().text.contains(QStringLiteral("لم تسجل هوية الورشة")),
                     qPrintable(m_boxes.first().text));
            QCOMPARE(m_boxes.first().defaultButton, QMessageBox::No);
        }
        const QString name = saved       ? QStringLiteral("ATELIER SAHLI")
                             : fillFirst ? QStringLiteral("ATELIER NOUR")
                                         : QStringLiteral("VARNEK");
        QCOMPARE(printedNames, (QStringList{name, name}));
        if (fillFirst)
            QCOMPARE(button->text(), QStringLiteral("Identité de l'atelier…"));
        // The next run finds the identity saved, or asks again.
    }
}

GPL_TEST_MAIN(TestIdentityDialog)
#include "TestIdentityDialog.moc"
