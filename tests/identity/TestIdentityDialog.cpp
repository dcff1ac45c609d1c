#include "TemporaryHome.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "app/Application.h"
#include "entry/EntryWindow.h"
#include "identity/IdentityDialog.h"
#include "store/RecordStore.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

/// The identity dialog once it is on the screen, or nullptr after a few seconds.
IdentityDialog* shownDialog(QWidget& window)
{
    IdentityDialog* dialog = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        dialog = window.findChild<IdentityDialog*>(QStringLiteral("IdentityDialog"));
        return dialog && dialog->isVisible();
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

private:
    QList<MessageBoxes::Request> m_boxes;
};

void TestIdentityDialog::init()
{
    m_boxes.clear();
    MessageBoxes::setHandler([this](const MessageBoxes::Request& request) {
        m_boxes.append(request);
        return QMessageBox::Ok;
    });
}

void TestIdentityDialog::cleanup()
{
    MessageBoxes::setHandler({});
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
        RecordStore reader;
        WorkshopIdentity stored;
        DbError error;
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.message));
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
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.message));
        QCOMPARE(stored.town(), QStringLiteral("Constantine"));
        // The credits panel offers the same action on a right click.
        auto* credits = window.findChild<QWidget*>(QStringLiteral("Panel2"));
        QCOMPARE(credits->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(credits->actions().contains(window.findChild<QAction*>(QStringLiteral("IdentityAction"))));
    }
    // Emptied again elsewhere, the identity is not asked for a second time.
    RecordStore writer;
    DbError error;
    QVERIFY2(writer.writeIdentity({{QStringLiteral("phone"), QString()}}, &error), qPrintable(error.message));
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
        RecordStore writer;
        DbError error;
        QVERIFY2(writer.writeIdentity({{QStringLiteral("address_ar"), QStringLiteral("وهران")},
                                       {QStringLiteral("phone"), QStringLiteral("041")}},
                                      &error),
                 qPrintable(error.message));
    }
    Application app;
    app.entryWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.entryWindow()));
    QTRY_COMPARE(labelText(app.entryWindow(), "CreditsLine3"), QStringLiteral("Tél : 041"));
    QVERIFY(!app.entryWindow().findChild<IdentityDialog*>());
    QVERIFY(m_boxes.isEmpty());
}

GPL_TEST_MAIN(TestIdentityDialog)
#include "TestIdentityDialog.moc"
