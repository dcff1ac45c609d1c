/*
 * Drives the workshop identity dialog both through a full Application with its EntryWindow and on
 * its own, checking when it opens by itself, which values it refuses and how it marks them, and
 * what reaches the database and the entry window's labels. The database cases build a
 * TemporaryHome and TestDatabase, then one or more Application objects in turn, so a later start
 * reads what an earlier one saved. init() routes every message box into m_boxes through
 * MessageBoxes::setHandler, and cleanup() removes that handler and the preview hook. Fields are
 * reached by key through IdentityDialog::field; their "refused" and "cutShort" properties and
 * tooltips carry the marks checked.
 */
#include "TemporaryHome.h"
#include "TestDatabase.h"
#include "TestEnvironment.h"
#include "TestIdentity.h"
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
    // Stays null unless a visible candidate is found, so a false result from qWaitFor always
    // yields nullptr.
    IdentityDialog* dialog = nullptr;
    // A dialog closed earlier may wait for its deletion beside the one on the screen.
    const bool shown = QTest::qWaitFor([&] {
        for (IdentityDialog* candidate : window.findChildren<IdentityDialog*>(QStringLiteral("IdentityDialog"))) {
            // If several are visible at once, the last one found in the search is the one kept.
            if (candidate->isVisible())
                dialog = candidate;
        }
        return dialog != nullptr;
    });
    return shown ? dialog : nullptr;
}

// A missing label gives a placeholder naming it instead of an empty string, so a check against
// QString() cannot pass just because the label is absent.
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
    void refusalNamesAndMarksTheField_data();
    void refusalNamesAndMarksTheField();
    void firstStartWaysOut_data();
    void firstStartWaysOut();

private:
    // Every message box request made during the current case, in order; an empty list means no box
    // was shown at all.
    QList<MessageBoxes::Request> m_boxes;
    /// The answer to questions that offer it.
    QMessageBox::StandardButton m_answer = QMessageBox::Ok;
};

// Runs before each case: the handler records each request and answers with m_answer when the
// request offers that button, otherwise with Ok.
void TestIdentityDialog::init()
{
    m_boxes.clear();
    m_answer = QMessageBox::Ok;
    MessageBoxes::setHandler([this](const MessageBoxes::Request& request) {
        m_boxes.append(request);
        return request.buttons.testFlag(m_answer) ? m_answer : QMessageBox::Ok;
    });
}

// Both hooks are set through static calls and outlive the case; clearing them keeps a lambda
// capturing this or a finished case's locals from being called later.
void TestIdentityDialog::cleanup()
{
    MessageBoxes::setHandler({});
    CertificatePreview::setOpenedHandler({});
}

// One first start end to end: the dialog opens by itself on an empty identity, refuses Enter while
// the required fields are empty, saves once filled, reopens with Ctrl+I, and a later start does
// not ask again.
void TestIdentityDialog::firstStartAsksOnceAndSavingShowsTheNewIdentity()
{
    TemporaryHome home;
    TestDatabase database;
    QVERIFY(home.isValid() && database.isValid());
    {
        // Scoped so that this Application is gone before the second one below is built on the same
        // home and database.
        Application app;
        EntryWindow& window = app.entryWindow();
        window.show();
        // Nothing is stored yet, so the label exists (no placeholder) and is empty.
        QCOMPARE(labelText(window, "CreditsLine1"), QString());

        // Nothing saved yet: the dialog comes by itself, empty; the example workshop is at most a grey hint.
        IdentityDialog* dialog = shownDialog(window);
        QVERIFY(dialog);
        // Keys map to object names with the IdentityEdit_ prefix; the name field shows the rule.
        QCOMPARE(dialog->field(QStringLiteral("name"))->objectName(), QStringLiteral("IdentityEdit_name"));
        for (const QString& key : WorkshopIdentity::keys())
            QCOMPARE(dialog->field(key)->text(), QString());
        // Only a placeholder: the loop above has already checked that the text of every field is
        // empty.
        QCOMPARE(dialog->field(QStringLiteral("approval"))->placeholderText(), QStringLiteral("ex. N 27/GPL.C/2015"));

        // Enter saves nothing while the four required fields are empty: they are marked and named.
        SqlCipherStore reader;
        // A separate store reads back what the dialog's save wrote, independent of the window's
        // own copy.
        WorkshopIdentity stored;
        DbError error;
        auto* name = dialog->field(QStringLiteral("name"));
        name->setFocus();
        // Return in a field acts as a save attempt; with required fields empty, it must leave the
        // dialog open and the stored identity empty.
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.text()));
        QVERIFY(stored.values().isEmpty());
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("IdentityMessage"));
        QVERIFY(message->isVisible());
        // The message names each empty required field with the place it is printed, joined by
        // semicolons, and ends by saying nothing was changed.
        QCOMPARE(message->text(),
                 QStringLiteral("Nom de l'installateur (page 1, après « Nous soussignons M. » et sous "
                                "« L'INSTALLATEUR ») : obligatoire, ne peut pas rester vide ; Nom en arabe (bloc "
                                "d'identité en haut de la page 2) : obligatoire, ne peut pas rester vide ; N° "
                                "d'agrément (bloc d'identité en haut de la page 2) : obligatoire, ne peut pas rester "
                                "vide ; Ville (page 1, devant la date en haut (« … Le, »)) : obligatoire, ne peut pas "
                                "rester vide ; rien n'a été modifié"));
        // Exactly the required keys are marked; an optional field left empty is not refused.
        for (const QString& key : WorkshopIdentity::keys()) {
            const bool required = WorkshopIdentity::requiredKeys().contains(key);
            QCOMPARE(dialog->field(key)->property("refused").toBool(), required);
        }
        // After the refusal the focus is on the name field, so typing goes straight into it.
        QCOMPARE(QApplication::focusWidget(), name);

        QTest::keyClicks(name, QStringLiteral("ATELIER SAHLI"));
        QVERIFY(!name->property("refused").toBool()); // mended as it is typed
        dialog->field(QStringLiteral("name_ar"))->setText(QStringLiteral("ورشة صحلي"));
        dialog->field(QStringLiteral("approval"))->setText(QStringLiteral("N 08/GPL.C/2019"));
        dialog->field(QStringLiteral("phone"))->setText(QStringLiteral("031 00 00 00"));
        dialog->field(QStringLiteral("address_ar"))->setText(QStringLiteral("حي الأمير، قسنطينة"));
        dialog->field(QStringLiteral("price"))->setText(QStringLiteral("4200 DA"));
        // The field keeps no more than the database does.
        auto* town = dialog->field(QStringLiteral("town"));
        // 300 characters are cut by the field itself to exactly WorkshopIdentity::maxLength before
        // any save.
        town->setText(QString(300, QLatin1Char('t')));
        QCOMPARE(town->text().size(), WorkshopIdentity::maxLength);
        town->setText(QStringLiteral("Constantine"));
        // All four required fields are now filled, so Return saves and closes the dialog.
        QTest::keyClick(town, Qt::Key_Return);
        // Polled, since the dialog may close only after the key event has been handled.
        QTRY_VERIFY(!dialog || !dialog->isVisible());

        // The price goes to the fifth panel's caption with a PRIX prefix, and the phone to the
        // third credits line with a Tél prefix.
        QCOMPARE(labelText(window, "Panel5Caption"), QStringLiteral("PRIX : 4200 DA"));
        QCOMPARE(labelText(window, "CreditsLine1"), QStringLiteral("ATELIER SAHLI"));
        QCOMPARE(labelText(window, "CreditsLine2"), QStringLiteral("Constantine"));
        QCOMPARE(labelText(window, "CreditsLine3"), QStringLiteral("Tél : 031 00 00 00"));
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.text()));
        // Saved once the required values are written; the e-mail, never typed, is stored empty.
        QVERIFY(stored.isSaved());
        QCOMPARE(stored.name(), QStringLiteral("ATELIER SAHLI"));
        QCOMPARE(stored.addressArabic(), QStringLiteral("حي الأمير، قسنطينة"));
        QCOMPARE(stored.approval(), QStringLiteral("N 08/GPL.C/2019"));
        QCOMPARE(stored.email(), QString());

        // Ctrl+I opens it again with what is stored; Cancel changes nothing.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
        dialog = shownDialog(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->field(QStringLiteral("town"))->text(), QStringLiteral("Constantine"));
        dialog->field(QStringLiteral("town"))->setText(QStringLiteral("Annaba"));
        // Rejecting after an edit keeps the stored town as it was saved.
        dialog->reject();
        QVERIFY2(reader.readIdentity(&stored, &error), qPrintable(error.text()));
        QCOMPARE(stored.town(), QStringLiteral("Constantine"));
        // The credits panel offers the same action on a right click.
        auto* credits = window.findChild<QWidget*>(QStringLiteral("Panel2"));
        // With ActionsContextMenu, a right click on the credits panel lists its actions, and
        // IdentityAction is among them.
        QCOMPARE(credits->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(credits->actions().contains(window.findChild<QAction*>(QStringLiteral("IdentityAction"))));
    }
    // An optional value emptied again elsewhere: the identity is still saved and not asked for a second time.
    SqlCipherStore writer;
    DbError error;
    // Only the phone key is written, with an empty value; the name still appears after the next
    // start, so the other stored values are kept.
    QVERIFY2(writer.writeIdentity({{QStringLiteral("phone"), QString()}}, &error), qPrintable(error.text()));
    Application again;
    again.entryWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&again.entryWindow()));
    // Gives a dialog that would open by itself time to appear before checking that none exists.
    QTest::qWait(200);
    QVERIFY(!again.entryWindow().findChild<IdentityDialog*>());
    QCOMPARE(labelText(again.entryWindow(), "CreditsLine1"), QStringLiteral("ATELIER SAHLI"));
    // No box was shown in either Application.
    QVERIFY(m_boxes.isEmpty());
}

// An identity saved before the application starts keeps the dialog from opening, and the stored
// phone reaches the third credits line.
void TestIdentityDialog::completeIdentityIsNotAskedFor()
{
    TemporaryHome home;
    TestDatabase database;
    QVERIFY(home.isValid() && database.isValid());
    {
        SqlCipherStore writer;
        DbError error;
        // saveWorkshopIdentity saves a complete identity with the phone value overridden.
        QVERIFY2(saveWorkshopIdentity(writer, &error, {{QStringLiteral("phone"), QStringLiteral("041")}}),
                 qPrintable(error.text()));
    }
    Application app;
    app.entryWindow().show();
    QVERIFY(QTest::qWaitForWindowExposed(&app.entryWindow()));
    // Polled because the credits may be filled only after the window is shown.
    QTRY_COMPARE(labelText(app.entryWindow(), "CreditsLine3"), QStringLiteral("Tél : 041"));
    QVERIFY(!app.entryWindow().findChild<IdentityDialog*>());
    QVERIFY(m_boxes.isEmpty());
}

// A standalone dialog with no database: saves are observed only through the saveRequested signal.
void TestIdentityDialog::valueCutShortIsMarkedAndRefused()
{
    IdentityDialog dialog;
    dialog.setIdentity(workshopIdentity());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy saves(&dialog, &IdentityDialog::saveRequested);
    QLineEdit* name = dialog.field(QStringLiteral("name"));
    QLineEdit* town = dialog.field(QStringLiteral("town"));
    const QString cutName =
        QStringLiteral("Nom de l'installateur (page 1, après « Nous soussignons M. » et sous « L'INSTALLATEUR ») : "
                       "trop long pour être imprimé en entier sur le certificat ; rien n'a été modifié");

    // Marked as it is typed: a long name that still wraps whole is fine, one beyond the room is not.
    name->clear();
    // A 30-character name that still fits on the certificate when wrapped is not marked.
    QTest::keyClicks(name, QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    QVERIFY(!name->property("cutShort").toBool());
    // Eight characters repeated 30 times, trimmed, is 239 characters; typed after the 30 already
    // there and a space, that makes 270, beyond maxLength.
    const QString tooLong = QStringLiteral("ATELIER ").repeated(30).trimmed();
    QTest::keyClicks(name, QLatin1Char(' ') + tooLong);
    QVERIFY(name->property("cutShort").toBool());
    // The tooltip carries the same text the message label shows on the refused save below.
    QCOMPARE(name->toolTip(), cutName);
    QVERIFY(!town->property("cutShort").toBool());

    // Save is refused, naming the field and its place, and every field keeps what was typed.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
    QCOMPARE(saves.count(), 0);
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("IdentityMessage"));
    QVERIFY(message->isVisible());
    QCOMPARE(message->text(), cutName);
    // The refusal does not clear the field: it keeps the typed text, cut by the field to
    // maxLength.
    QCOMPARE(name->text(),
             (QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID ") + tooLong).left(WorkshopIdentity::maxLength));
    QVERIFY(dialog.isVisible());

    // Shortened, the mark goes and the save goes through.
    name->setText(QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    QVERIFY(!name->property("cutShort").toBool());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    using Values = QMap<QString, QString>;
    // The signal's first argument is a key-to-value map; first() is the first emission and its
    // first argument.
    const Values saved = saves.first().first().value<Values>();
    QCOMPARE(saved.value(QStringLiteral("name")), QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));

    // An identity given whole (as stored, or set by the tool) is marked as it is shown, not only as it is typed.
    WorkshopIdentity stored = workshopIdentity({{QStringLiteral("name"), tooLong}});
    dialog.setIdentity(stored);
    QVERIFY(name->property("cutShort").toBool());
    QVERIFY(!town->property("cutShort").toBool());
    stored.setValue(QStringLiteral("name"), QStringLiteral("ABDELKADER BENMOUSSA HADJ-SAID"));
    dialog.setIdentity(stored);
    QVERIFY(!name->property("cutShort").toBool());
}

// Each row puts one bad value into one field of a complete identity, with the message expected:
// field label, where it is printed, then the reason.
void TestIdentityDialog::refusalNamesAndMarksTheField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString block = QStringLiteral("(bloc d'identité en haut de la page 2)");
    const QString control = QStringLiteral(" : saut de ligne ou autre caractère de commande : la valeur est refusée ; "
                                           "rien n'a été modifié");
    // Line feed, tab, U+2029 and carriage return are all refused as control characters, whatever
    // the field.
    QTest::newRow("phone, a line break") << "phone"
                                         << "025 41 12 34\n0661 23 45 67"
                                         << QStringLiteral("Téléphone ") + block + control;
    QTest::newRow("e-mail, a tab") << "email"
                                   << "atelier@gmail.com\t" << QStringLiteral("E-mail ") + block + control;
    QTest::newRow("web, a paragraph separator")
        << "web" << QStringLiteral("www.atelier.dz") + QChar(0x2029)
        << QStringLiteral("Site web (pied de page) (pied des deux pages)") + control;
    QTest::newRow("price, a carriage return")
        << "price"
        << "3000 DA\r"
        << QStringLiteral("Prix (panneau du prix de la fenêtre de saisie, pas sur le certificat)") + control;
    // Three spaces count as empty, so the town is refused as a required field, not for its
    // characters.
    QTest::newRow("town, blank") << "town"
                                 << "   "
                                 << "Ville (page 1, devant la date en haut (« … Le, »)) : obligatoire, ne peut pas "
                                    "rester vide ; rien n'a été modifié";
    // 120 letters plus the domain make 130 characters, too long for the e-mail's printed line.
    QTest::newRow("e-mail, beyond its line")
        << "email" << QString(120, QLatin1Char('a')) + QStringLiteral("@gmail.com")
        << QStringLiteral("E-mail ") + block +
               QStringLiteral(" : trop long pour être imprimé en entier sur le certificat ; rien n'a été modifié");
}

// Since only the row's field is bad, only it carries the refused mark; its tooltip repeats the
// message and its text stays as set.
void TestIdentityDialog::refusalNamesAndMarksTheField()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    IdentityDialog dialog;
    dialog.setIdentity(workshopIdentity());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy saves(&dialog, &IdentityDialog::saveRequested);
    dialog.field(key)->setText(value);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
    QCOMPARE(saves.count(), 0);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("IdentityMessage"))->text(), message);
    for (const QString& other : WorkshopIdentity::keys())
        QCOMPARE(dialog.field(other)->property("refused").toBool(), other == key);
    QCOMPARE(dialog.field(key)->toolTip(), message);
    QCOMPARE(dialog.field(key)->text(), value); // kept as typed
}

// The three ways out of the first-start dialog, with whether the identity is saved afterwards.
void TestIdentityDialog::firstStartWaysOut_data()
{
    QTest::addColumn<QString>("wayOut");
    QTest::addColumn<bool>("saved");
    QTest::newRow("save") << "save" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
}

// A stored record lets certificates be asked for; the preview hook records the identity name each
// preview was given and closes it. Run 0 leaves the dialog the row's way; run 1 starts again on
// the same database to see what lasted.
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
    // The names each preview printed.
    QStringList printedNames;
    CertificatePreview::setOpenedHandler([&printedNames](PreviewWindow* preview) {
        printedNames << preview->document().identity().name();
        // Queued with a zero delay so the preview closes after the opening call has returned.
        QTimer::singleShot(0, preview, &PreviewWindow::reject);
    });
    // The identity button shows this two-line reminder for as long as the identity is not saved.
    const QString reminder = QStringLiteral("Identité de l'atelier à enregistrer\nهوية الورشة غير مسجلة بعد");
    const QString number = TestDatabase::sampleRecord(4).certificateNumber;

    for (int run = 0; run < 2; ++run) {
        m_boxes.clear();
        printedNames.clear();
        // A new Application each run, destroyed at the end of the iteration before the next start.
        Application app;
        EntryWindow& window = app.entryWindow();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* button = window.findChild<QToolButton*>(QStringLiteral("IdentityButton"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        // Only a run 1 after a save reaches this branch; break ends the loop there.
        if (run == 1 && saved) {
            // Saved once in the database: no dialog, no reminder, and the certificate names the workshop.
            QTest::qWait(200);
            QVERIFY(!window.findChild<IdentityDialog*>());
            QTRY_COMPARE(button->text(), QStringLiteral("Identité de l'atelier…"));
            // Compared right after the emit, so the preview must be opened while the signal is
            // handled.
            Q_EMIT window.certificateRequested(number);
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
            // workshopIdentityValues supplies a value for each field it covers, with the name
            // overridden.
            const QMap<QString, QString> values =
                workshopIdentityValues({{QStringLiteral("name"), QStringLiteral("ATELIER SAHLI")}});
            for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                dialog->field(it.key())->setText(it.value());
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IdentitySave")), Qt::LeftButton);
        } else if (wayOut == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // After closing, the dialog may already be gone or only hidden.
        QTRY_VERIFY(!window.findChild<IdentityDialog*>() || !dialog->isVisible());
        QCOMPARE(button->text(), saved ? QStringLiteral("Identité de l'atelier…") : reminder);

        // A certificate asked for afterwards: none while the identity is not saved, each time, and a warning
        // in French and Arabic says where to fill it in.
        Q_EMIT window.certificateRequested(number);
        Q_EMIT window.certificateRequested(number);
        if (saved) {
            QVERIFY(m_boxes.isEmpty());
            QCOMPARE(printedNames, (QStringList{QStringLiteral("ATELIER SAHLI"), QStringLiteral("ATELIER SAHLI")}));
            // Skips the warning checks; the next run takes the saved branch above.
            continue;
        }
        QCOMPARE(printedNames, QStringList());
        // One warning box for each of the two requests.
        QCOMPARE(m_boxes.size(), 2);
        for (const MessageBoxes::Request& box : std::as_const(m_boxes)) {
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.title, QStringLiteral("Identité de l'atelier"));
            QVERIFY2(box.text.startsWith(QStringLiteral("Aucun certificat tant que l'identité de l'atelier n'est pas "
                                                        "enregistrée (manque : Nom de l'installateur, Nom en arabe, "
                                                        "N° d'agrément, Ville).")) &&
                         box.text.contains(QStringLiteral("« Identité de l'atelier » (Ctrl+I)")) &&
                         box.text.contains(QStringLiteral("لا تصدر أي شهادة")),
                     qPrintable(box.text));
        }
        // The next run finds the identity saved, or asks again.
    }
}

GPL_TEST_MAIN(TestIdentityDialog)
#include "TestIdentityDialog.moc"
