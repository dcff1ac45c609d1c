#pragma once

/// What an engine does itself, as each engine states it (SqlCipherStore::capabilities, PostgresStore::capabilities):
/// the program and the companion tool ask these rather than which engine they have.
struct StoreCapabilities
{
    /// The records are one file here that the program and the tool copy, check and restore themselves
    /// (backup, restore, verify, the daily copy, and the lock that keeps a restore from running under a
    /// program); a server is backed up and checked by its own tools.
    bool fileBackups = false;
    /// A database may be made without its search index (a large import, an old database), which `index`
    /// builds afterwards; a server indexes its rows from the start.
    bool searchIndexBuiltLater = false;
    /// The program brings an older structure up to date when it opens one. A database that several
    /// workstations share is upgraded only by the tool, so that no workstation changes it under the others.
    bool upgradedOnOpen = false;
};
