#include "Application.h"

#include "DailyBackup.h"
#include "FirstPaint.h"
#include "entry/EntryWindow.h"
#include "files/DatabaseFile.h"
#include "files/DatabaseLock.h"
#include "identity/IdentityDialog.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"
#include "maintenance/RecordsModel.h"
#include "preview/CertificatePreview.h"
#include "records/SchemaVersion.h"
#include "sqlcipher/SqlCipherStore.h"
#include "store/DatabaseChoice.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"
#include "widgets/UiFonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <future>

namespace {

/// What the opening found of the database's structure. The opening's thread may finish before the program's
/// catalogues are installed, so the sentence is made later, on the windows' thread (versionNotice).
struct VersionCheck
{
    enum class Outcome { NothingToSay, Newer, ServerOlder, UpgradeFailed, Upgraded };
    Outcome outcome = Outcome::NothingToSay;
    int version = 0;
    DbError error;    // UpgradeFailed
    QString keptCopy; // Upgraded: the copy made before
};

// An older file is brought to this program's structure after a verified copy; an older server is only named,
// so that one workstation never changes the structure under the others; a newer database is read, not written.
VersionCheck checkVersion(const DatabaseChoice& choice, Store& store)
{
    using Outcome = VersionCheck::Outcome;
    DbError error;
    int version = 0;
    if (!store.readSchemaVersion(&version, &error))
        return {}; // a database that cannot be read says so at the first statement
    if (version > Schema::currentVersion)
        return {Outcome::Newer, version, {}, {}};
    if (version == Schema::currentVersion)
        return {};
    if (!choice.capabilities().upgradedOnOpen)
        return {Outcome::ServerOlder, version, {}, {}};
    DatabaseChoice::Upgrade upgrade;
    if (!choice.upgrade(Clock::now(), &upgrade, &error))
        return {Outcome::UpgradeFailed, version, error, {}};
    if (upgrade.from == Schema::currentVersion) // another program upgraded it meanwhile
        return {};
    return {Outcome::Upgraded, upgrade.from, {}, upgrade.keptCopy};
}

// For the status line: each sentence's French ends with its Arabic, as the window's other messages do.
QString versionNotice(const VersionCheck& check)
{
    using Outcome = VersionCheck::Outcome;
    switch (check.outcome) {
    case Outcome::NothingToSay:
        break;
    case Outcome::Newer:
        return QCoreApplication::translate("Application", "Database made by a newer program (version %1, this "
                                                          "program: %2): nothing will be written to it; install "
                                                          "the newer program")
            .arg(check.version)
            .arg(Schema::currentVersion);
    case Outcome::ServerOlder:
        return QCoreApplication::translate("Application", "The server's database is at version %1 (this program: "
                                                          "%2): run \"gpl-attest-db upgrade\" once, with the "
                                                          "programs of the other workstations stopped")
            .arg(check.version)
            .arg(Schema::currentVersion);
    case Outcome::UpgradeFailed:
        return QCoreApplication::translate("Application", "Database upgrade impossible: %1").arg(check.error.text());
    case Outcome::Upgraded:
        return QCoreApplication::translate("Application",
                                           "Database upgraded from version %1 to version %2; copy from before: %3")
            .arg(check.version)
            .arg(Schema::currentVersion)
            .arg(QFileInfo(check.keptCopy).fileName());
    }
    return {};
}

} // namespace

struct OpenedStore
{
    std::unique_ptr<Store> store;
    bool fileBackups = false;
    bool ok = false;
    DbError error;
    VersionCheck version; // for the status line: the file upgraded, or a structure this program cannot write
};

namespace {

OpenedStore openStore(const QStringList& arguments)
{
    OpenedStore result;
    // The file rule (which may create the data folder's database) only runs when nothing names a database.
    const DatabaseChoice choice = DatabaseChoice::resolve(DatabaseChoice::commandLineValue(arguments.mid(1)),
                                                          DatabaseLocation::Creation::MakeDatabase);
    result.store = choice.makeStore();
    result.fileBackups = choice.capabilities().fileBackups;
    result.ok = choice.check(&result.error) && result.store->open(&result.error);
    if (result.ok)
        result.version = checkVersion(choice, *result.store);
    return result;
}

} // namespace

void connectMaintenanceWindows(RecordsBrowser& browser, RecordEditor& editor, Store& store)
{
    QObject::connect(&editor, &RecordEditor::certificateRequested, &editor, [&editor, &store](const QString& number) {
        CertificatePreview::showForNumber(&editor, store, number);
    });
    QObject::connect(&browser, &RecordsBrowser::recordActivated, &editor, &RecordEditor::showRecord);
    QObject::connect(&editor, &RecordEditor::recordSaved, &browser, &RecordsBrowser::reopenList);
    QObject::connect(&editor, &RecordEditor::recordDeleted, &browser, &RecordsBrowser::reopenList);
}

void connectEntryCertificates(EntryWindow& entryWindow, Store& store)
{
    QObject::connect(&entryWindow, &EntryWindow::certificateRequested, &entryWindow,
                     [&entryWindow, &store](const QString& number) {
                         CertificatePreview::showForNumber(&entryWindow, store, number);
                     });
}

struct StoreOpening::Running
{
    std::future<OpenedStore> opened;
};

StoreOpening::StoreOpening(const QStringList& arguments)
{
    // Qt takes the first thread that uses its objects as its main thread. Made before QApplication, the opening
    // claims that for the thread that will run the windows, or its own thread would take it.
    static_cast<void>(QThread::currentThread());
    m_running = std::make_unique<Running>(Running{std::async(std::launch::async, &openStore, arguments)});
}

StoreOpening::StoreOpening(StoreOpening&&) noexcept = default;

StoreOpening::~StoreOpening() = default; // the future of std::async waits for its thread

OpenedStore StoreOpening::take()
{
    return m_running->opened.get();
}

Application::Application() : Application(StoreOpening(QCoreApplication::arguments())) {}

Application::Application(StoreOpening opening)
{
    // Every window's text in the program's own font, whatever the desktop's is; the entry window's edits, which
    // first lay their text out in the default font, then load no other.
    QApplication::setFont(UiFonts::sans(13));
    // The database is opened on the opening's thread while the entry window is built. Its outcome (and any
    // failure box) comes before the window is shown, which reads the last record at once.
    m_entryWindow = std::make_unique<EntryWindow>();
    OpenedStore opened = opening.take();
    m_store = std::move(opened.store);
    m_fileBackups = opened.fileBackups;
    if (m_fileBackups) {
        m_databaseLock = std::make_unique<DatabaseLock>(m_store->address());
        DbError lockError;
        // A folder where no lock can be made (read-only) costs only that protection.
        if (!m_databaseLock->holdShared(&lockError))
            m_databaseLock.reset();
    }
    if (!opened.ok) // start-up goes on; every statement tries to open it again
        MessageBoxes::showError(nullptr, opened.error.text());
    if (const QString notice = versionNotice(opened.version); !notice.isEmpty())
        m_entryWindow->showBackupNotice(notice);

    m_entryWindow->setStore(m_store.get());
    connectEntryCertificates(*m_entryWindow, *m_store);
    QObject::connect(m_entryWindow.get(), &EntryWindow::browseRequested, m_entryWindow.get(),
                     [this] { browser().exec(); });
    // The first screen needs neither the browser nor the editor: they are built once it is painted.
    FirstPaint::after(m_entryWindow.get(), [this] { buildMaintenanceWindows(); });
    scheduleDailyBackup();
    QObject::connect(m_entryWindow.get(), &EntryWindow::identityEditRequested, m_entryWindow.get(),
                     [this] { editIdentity(); });
    scheduleIdentity();
}

void Application::buildMaintenanceWindows()
{
    if (m_browser)
        return;
    m_browser = std::make_unique<RecordsBrowser>(m_entryWindow.get());
    m_editor = std::make_unique<RecordEditor>(m_browser.get());
    m_browser->setStore(m_store.get());
    m_editor->setStore(m_store.get());
    connectMaintenanceWindows(*m_browser, *m_editor, *m_store);
    // The list's own connection is keyed now, while the operator looks at the entry window; a list asked for
    // earlier opens the connection itself.
    m_browser->model()->openAhead();
}

RecordsBrowser& Application::browser()
{
    buildMaintenanceWindows();
    return *m_browser;
}

RecordEditor& Application::editor()
{
    buildMaintenanceWindows();
    return *m_editor;
}

void Application::scheduleIdentity()
{
    FirstPaint::after(m_entryWindow.get(), [this] {
        WorkshopIdentity identity;
        DbError error;
        // A database that cannot be read has already said so; the window shows no identity.
        if (!m_store->readIdentity(&identity, &error))
            return;
        m_entryWindow->showIdentity(identity);
        // Every start until it is saved once in this database, whichever workstation saves it.
        if (!identity.isSaved())
            editIdentity();
    });
}

void Application::editIdentity()
{
    if (IdentityDialog* dialog = identityDialog(m_entryWindow.get()))
        dialog->open();
}

IdentityDialog* Application::identityDialog(QWidget* parent)
{
    // A closed dialog may still wait for its deletion; only one on the screen counts as open.
    const QList<IdentityDialog*> dialogs = m_entryWindow->findChildren<IdentityDialog*>();
    if (std::any_of(dialogs.cbegin(), dialogs.cend(), [](const IdentityDialog* open) { return open->isVisible(); }))
        return nullptr;
    WorkshopIdentity identity;
    DbError error;
    if (!m_store->readIdentity(&identity, &error)) {
        MessageBoxes::showError(parent, error.text());
        return nullptr;
    }
    auto* dialog = new IdentityDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIdentity(identity);
    QObject::connect(
        dialog, &IdentityDialog::saveRequested, dialog, [this, dialog](const QMap<QString, QString>& values) {
            DbError saveError;
            WorkshopIdentity saved;
            if (!m_store->writeIdentity(values, &saveError) || !m_store->readIdentity(&saved, &saveError)) {
                dialog->refuse(saveError.text());
                return;
            }
            m_entryWindow->showIdentity(saved);
            dialog->accept();
        });
    return dialog;
}

void Application::scheduleDailyBackup()
{
    m_dailyBackup = std::make_unique<DailyBackup>();
    if (!m_fileBackups) // the server's own backups keep its records; there is no file to copy
        return;
    QObject::connect(m_dailyBackup.get(), &DailyBackup::failed, m_entryWindow.get(), &EntryWindow::showBackupFailure);
    QObject::connect(m_dailyBackup.get(), &DailyBackup::rotationHeld, m_entryWindow.get(),
                     &EntryWindow::showBackupNotice);
    // After the window's first paint; the copy itself never runs on this thread.
    FirstPaint::after(m_entryWindow.get(), [this] { m_dailyBackup->start(m_store->address(), Clock::now().date()); });
}

Application::~Application()
{
    m_dailyBackup.reset(); // stops a copy in progress before the store goes
    // The dialogs are children of the windows above them; release them before their parents.
    m_editor.reset();
    m_browser.reset();
    m_entryWindow.reset();
}
