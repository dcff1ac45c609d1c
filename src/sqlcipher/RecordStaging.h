#pragma once

#include "Connection.h"
#include "records/AttestationRecord.h"
#include "records/DbError.h"

#include <QString>

#include <functional>
#include <memory>

class Store;

/// Records on their way into a store, set aside in an encrypted scratch database (with a key of its own that only
/// this process knows) so that an import of any size reads its file once, checks every number against the store and
/// the rows before it, and then writes its rows in any order without holding them in memory. The caller gives the
/// empty file and removes it after this object has gone.
class RecordStaging
{
public:
    /// The order in which read gives the staged records back.
    enum class Order {
        Added,         // as they were added
        AddedReversed, // the last added first
        ByKey,         // by the key given to add, equal keys as they were added
    };

    RecordStaging();
    ~RecordStaging();
    RecordStaging(const RecordStaging&) = delete;
    RecordStaging& operator=(const RecordStaging&) = delete;

    /// The program's own folder for scratch files: the user's cache folder's gpl-attest/scratch.
    static QString folder();

    /// Makes the scratch database in emptyFile, an empty file.
    [[nodiscard]] bool open(const QString& emptyFile, DbError* error);

    /// Reads the numbers that store holds now (in store's own transaction when called from one), in place of
    /// those read before.
    [[nodiscard]] bool readStoreNumbers(Store& store, DbError* error);
    /// Whether the store held number when readStoreNumbers last read it.
    [[nodiscard]] bool storeHolds(const QString& number, bool* held, DbError* error);
    /// The line that claimed number first; when none did, line claims it and earlierLine is 0.
    [[nodiscard]] bool claimNumber(const QString& number, int line, int* earlierLine, DbError* error);

    [[nodiscard]] bool add(const AttestationRecord& record, int line, double key, DbError* error);
    /// Every staged record with its line, in order. `visit` returning false stops the reading: the function
    /// then returns false and leaves error alone.
    [[nodiscard]] bool read(Order order, const std::function<bool(const AttestationRecord&, int line)>& visit,
                            DbError* error);
    /// The staged records whose number the store held at the last readStoreNumbers, in order.
    [[nodiscard]] bool readHeld(Order order, const std::function<bool(int line, const QString& number)>& visit,
                                DbError* error);

private:
    [[nodiscard]] bool prepareOrder(Order order, DbError* error);
    [[nodiscard]] bool step(const QString& sql, const std::function<bool(class Statement&)>& visit, DbError* error);

    Connection m_connection;
    std::unique_ptr<class Statement> m_storeHolds;
    std::unique_ptr<class Statement> m_claim;
    std::unique_ptr<class Statement> m_firstClaim;
    std::unique_ptr<class Statement> m_add;
    bool m_keyIndexed = false;
};
