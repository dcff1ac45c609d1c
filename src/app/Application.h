#pragma once

#include <QStringList>

#include <memory>

class DailyBackup;
class DatabaseLock;
class EntryWindow;
class IdentityDialog;
class QWidget;
class RecordEditor;
class Store;
class RecordsBrowser;

/// How the windows answer each other's events; every connection between windows is made here, and only here.
/// The editor reopens the browser's list after a correction or a deletion; the browser opens a row in the editor;
/// the editor's print button opens the preview on the store's row.
void connectMaintenanceWindows(RecordsBrowser& browser, RecordEditor& editor, Store& store);
/// The entry window's look-up and print-last buttons open the preview on the store's row.
void connectEntryCertificates(EntryWindow& entryWindow, Store& store);

struct OpenedStore;

/// The database the program works on, opened and keyed on a thread of its own from the moment this is made:
/// keying is slow on purpose, and the program loads its windowing and builds its windows meanwhile. It needs
/// no QApplication, so main() starts it before making one. The database is the one DatabaseChoice names
/// (--database in arguments, GPL_ATTEST_DATABASE, the settings), else the working directory's file if there is
/// one, else the data folder's, made on the first start (DatabaseLocation).
class StoreOpening
{
public:
    /// arguments: the program's command line, its name first.
    explicit StoreOpening(const QStringList& arguments);
    StoreOpening(StoreOpening&&) noexcept;
    /// Waits for an opening that was never taken.
    ~StoreOpening();

private:
    friend class Application;
    /// Waits for the end of the opening; once only.
    OpenedStore take();

    struct Running;
    std::unique_ptr<Running> m_running;
};

/// The program's long-lived objects: the entry window, the store (which opens the database, reporting a
/// failure in the error box), and, once the entry window is on the screen (or when asked for earlier), the
/// records browser and the editor.
class Application
{
public:
    /// Opens the database named by the program's command line.
    Application();
    explicit Application(StoreOpening opening);
    ~Application();

    EntryWindow& entryWindow() { return *m_entryWindow; }
    /// Built on the first call, if the entry window's first paint has not built it yet.
    RecordsBrowser& browser();
    Store& store() { return *m_store; }
    /// Built with the browser.
    RecordEditor& editor();
    DailyBackup& dailyBackup() { return *m_dailyBackup; }

    /// Opens "Identité de l'atelier…" with the identity now in the database; saving writes it there and
    /// shows it on the entry window. Does nothing when the dialog is already open.
    void editIdentity();

private:
    /// Shows the database's identity on the entry window once it is painted, and opens the dialog at every
    /// start until the identity was saved once in the database.
    void scheduleIdentity();
    /// A new identity dialog over parent, filled from the database and saving to it; nullptr when one is
    /// already open or the database cannot be read (said in the error box).
    IdentityDialog* identityDialog(QWidget* parent);
    /// Today's copy of the database, once the event loop runs (after the first paint), on its own thread.
    void scheduleDailyBackup();
    /// The browser and the editor, connected to the store and to each other, and the list's connection keyed
    /// ahead; nothing when they exist already.
    void buildMaintenanceWindows();

    std::unique_ptr<EntryWindow> m_entryWindow;
    std::unique_ptr<RecordsBrowser> m_browser;
    std::unique_ptr<Store> m_store;
    bool m_fileBackups = false;
    // Held while the windows show the file's records: a restore under them is refused.
    std::unique_ptr<DatabaseLock> m_databaseLock;
    std::unique_ptr<RecordEditor> m_editor;
    std::unique_ptr<DailyBackup> m_dailyBackup;
};
