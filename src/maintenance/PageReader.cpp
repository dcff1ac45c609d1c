/*
 * Serves page requests on its own Store: open opens the connection ahead of use, and read drops
 * any request whose generation no longer matches the shared counter, otherwise fetches the page
 * and emits pageRead with the rows or the error text.
 */
#include "PageReader.h"

#include "records/Store.h"

PageReader::PageReader(std::unique_ptr<Store> store, const std::atomic<quint64>* latestGeneration)
    : m_latestGeneration(latestGeneration), m_store(std::move(store))
{
}

PageReader::~PageReader() = default;

void PageReader::open()
{
    DbError ignored;
    if (m_store && !m_store->isOpen())
        (void)m_store->open(&ignored);
}

void PageReader::read(const PageRequest& request)
{
    if (request.generation != m_latestGeneration->load())
        return; // the list has moved on; nobody waits for this page
    QList<AttestationRecord> rows;
    DbError error{0, QStringLiteral("database is not open")};
    const bool ok =
        m_store && m_store->fetchPage(request.search, request.prefix, request.beforeId, request.limit, &rows, &error);
    Q_EMIT pageRead(request, rows, ok, ok ? QString() : error.text());
}
