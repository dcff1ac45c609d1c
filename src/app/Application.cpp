#include "Application.h"

#include "DailyBackup.h"
#include "entry/EntryWindow.h"
#include "maintenance/RecordEditor.h"
#include "maintenance/RecordsBrowser.h"
#include "store/RecordStore.h"
#include "widgets/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QTimer>

Application::Application()
{
    m_entryWindow = std::make_unique<EntryWindow>();
    m_browser = std::make_unique<RecordsBrowser>(m_entryWindow.get());
    m_store = std::make_unique<RecordStore>();
    DbError error;
    if (!m_store->open(&error)) // start-up goes on; every statement tries to open it again
        MessageBoxes::showError(nullptr, error.message);
    m_editor = std::make_unique<RecordEditor>(m_browser.get());

    m_entryWindow->setStore(m_store.get());
    m_entryWindow->setBrowser(m_browser.get());
    m_browser->setStore(m_store.get());
    m_browser->setEditor(m_editor.get());
    m_editor->setStore(m_store.get());
    m_editor->setBrowser(m_browser.get());
    scheduleDailyBackup();
}

void Application::scheduleDailyBackup()
{
    m_dailyBackup = std::make_unique<DailyBackup>();
    QObject::connect(m_dailyBackup.get(), &DailyBackup::failed, m_entryWindow.get(), &EntryWindow::showBackupFailure);
    // Queued behind the window's first show and paint; the copy itself never runs on this thread.
    QTimer::singleShot(0, m_dailyBackup.get(),
                       [this] { m_dailyBackup->start(m_store->fileName(), Clock::now().date()); });
}

Application::~Application()
{
    m_dailyBackup.reset(); // stops a copy in progress before the store goes
    // The dialogs are children of the windows above them; release them before their parents.
    m_editor.reset();
    m_browser.reset();
    m_entryWindow.reset();
}
