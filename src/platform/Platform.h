#pragma once

#include <QString>

#include <optional>
#include <utility>

class QFile;

/// The few calls on files that Qt does not offer, in one place: an open handle held under an advisory lock
/// (whole-file, released by the system when the handle closes or the process ends), a file's identity on its
/// device, a rename that never replaces, forcing data and folder entries to disk, and loading the program's own
/// modules.
namespace Platform {

/// An open file of the system; noHandle when none.
using Handle = int;
inline constexpr Handle noHandle = -1;

enum class Lock { Shared, Alone };
enum class LockResult { Held, Busy, Failed };

/// Opens path for reading and writing, creating it readable by its owner only; noHandle with the reason. Only a
/// regular file of this user's is opened: a link there is not followed, and a pipe or another user's file is
/// refused (see ownEntry), never waited on.
Handle openOrCreate(const QString& path, QString* reason);
/// Opens an existing regular file of this user's for reading, as openOrCreate does; noHandle when it cannot.
Handle openExisting(const QString& path, QString* reason = nullptr);

enum class Kind { File, Folder };
enum class Entry {
    Missing, // nothing there
    Own,     // a regular file (Kind::File) or a folder (Kind::Folder) of this user's, itself, not through a link
    Other    // anything else: a link, a pipe, a device, the other kind, another user's
};
/// What path itself is, a link there not being followed; with Other, *reason says what is wrong in a sentence.
Entry ownEntry(const QString& path, Kind kind, QString* reason);
/// Makes the program's private folder path (its parent must exist) or takes the one there, readable by its owner
/// only; refuses, with the reason, anything but a folder of this user's (a link to a folder included).
bool makePrivateFolder(const QString& path, QString* reason);
/// Creates a new, empty file whose name is pathPrefix followed by six characters chosen to make it unique;
/// *path receives its name. noHandle with the reason when it cannot.
Handle createUnique(const QString& pathPrefix, QString* path, QString* reason);
void close(Handle handle);

/// Tries the lock without waiting: Busy while another handle holds it in a way that excludes this one.
LockResult tryLock(Handle handle, Lock lock, QString* reason);

/// The file's identity on its device; nullopt when there is no such file.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path);
/// True when handle's file is still the one named path: not removed, nor replaced by another since it was opened.
bool isNamed(Handle handle, const QString& path);

enum class Replace { Existing, Never };
enum class RenameResult { Moved, TargetExists, Failed };
/// Renames from to to in one step; with Replace::Never an existing file at to is left as it is (TargetExists).
RenameResult rename(const QString& from, const QString& to, Replace replace, QString* reason);

/// Forces what was written to file onto the disk.
bool syncFile(QFile& file);
/// Forces the folder's entries (a file renamed into it) onto the disk; a failure is not reported.
void syncFolder(const QString& folder);

/// The entry named symbol of the program's module fileName ("libgpl-attest-pdf.so"), loaded on the first call and
/// kept while the process lives. The module is looked for along the program's run path (the build's module
/// folder, or the installed package's private one) before the system's folders. nullptr with the loader's reason.
void* moduleEntry(const char* fileName, const char* symbol, QString* reason);

/// moduleEntry as the function it is.
template <typename Function> Function* moduleFunction(const char* fileName, const char* symbol, QString* reason)
{
    return reinterpret_cast<Function*>(moduleEntry(fileName, symbol, reason));
}

} // namespace Platform
