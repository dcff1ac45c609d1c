#pragma once

#include "platform/Platform.h"
#include "records/DbError.h"

#include <QString>

#include <functional>
#include <optional>

/// A file being written under a hidden temporary name beside its target (".TARGET.XXXXXX"), renamed into
/// place by commit() once complete and checked. Until then the temporary file, and the journal the engine
/// keeps beside it, are removed when the object goes; if the process dies first they stay, held by no one.
/// The temporary file is locked (flock) for its whole life, so that a later writer can tell such leftovers
/// from the files of a writer still at work, and remove only the former.
class PendingFile
{
public:
    explicit PendingFile(QString target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    /// Removes the leftovers of earlier writes of the same target, then makes and locks the temporary file
    /// (empty).
    [[nodiscard]] bool open(DbError* error);
    /// The temporary file's path, once open.
    QString path() const { return m_path; }

    using Replace = Platform::Replace;
    /// Renames the temporary file onto the target; with Replace::Never an existing target is left as it is and
    /// the commit fails.
    [[nodiscard]] bool commit(Replace replace, DbError* error);

    /// The target a temporary file (or its journal) in a folder was written for; nullopt for other files.
    static std::optional<QString> leftoverTarget(const QString& fileName);
    /// Removes from folder every temporary file, with its journal, that belongs to a target accepted by
    /// `belongs` and that no live writer holds. Returns how many files were removed.
    static int removeLeftovers(const QString& folder, const std::function<bool(const QString& target)>& belongs);

private:
    void discard();

    QString m_target;
    QString m_path;
    Platform::Handle m_fd = Platform::noHandle;
    bool m_committed = false;
};
