#pragma once
// The only place that includes SQLCipher's header: the rest of the program sees the store's types.
#include <sqlite3.h>

#include <QString>

struct evp_md_st; // OpenSSL's digest; its header stays with the key derivation

// Every SQLCipher function the program calls, written once without its "sqlite3_" prefix: the table's members and
// their look-up follow it.
#define GPL_SQLITE_FUNCTIONS(X)                                                                                        \
    X(backup_finish)                                                                                                   \
    X(backup_init)                                                                                                     \
    X(backup_step)                                                                                                     \
    X(bind_double)                                                                                                     \
    X(bind_int64)                                                                                                      \
    X(bind_null)                                                                                                       \
    X(bind_parameter_index)                                                                                            \
    X(bind_text)                                                                                                       \
    X(busy_timeout)                                                                                                    \
    X(changes)                                                                                                         \
    X(close)                                                                                                           \
    X(close_v2)                                                                                                        \
    X(column_bytes)                                                                                                    \
    X(column_count)                                                                                                    \
    X(column_double)                                                                                                   \
    X(column_int64)                                                                                                    \
    X(column_name)                                                                                                     \
    X(column_text)                                                                                                     \
    X(column_type)                                                                                                     \
    X(context_db_handle)                                                                                               \
    X(create_function_v2)                                                                                              \
    X(db_filename)                                                                                                     \
    X(db_readonly)                                                                                                     \
    X(errcode)                                                                                                         \
    X(errmsg)                                                                                                          \
    X(errstr)                                                                                                          \
    X(exec)                                                                                                            \
    X(extended_errcode)                                                                                                \
    X(extended_result_codes)                                                                                           \
    X(finalize)                                                                                                        \
    X(free)                                                                                                            \
    X(initialize)                                                                                                      \
    X(key)                                                                                                             \
    X(last_insert_rowid)                                                                                               \
    X(open_v2)                                                                                                         \
    X(prepare_v2)                                                                                                      \
    X(reset)                                                                                                           \
    X(result_null)                                                                                                     \
    X(result_error)                                                                                                    \
    X(result_error_code)                                                                                               \
    X(result_int)                                                                                                      \
    X(result_text)                                                                                                     \
    X(sleep)                                                                                                           \
    X(step)                                                                                                            \
    X(stricmp)                                                                                                         \
    X(value_bytes)                                                                                                     \
    X(value_int64)                                                                                                     \
    X(value_text)                                                                                                      \
    X(value_type)

/// SQLCipher's functions, looked up in libsqlcipher.so.0 when a database is first opened: at the program's start
/// that is the opening's own thread, so loading the engine and the libcrypto it pulls in is no part of the window's
/// start. The types and constants still come from the engine's header; nothing links the library.
struct SqlCipher
{
#define GPL_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name = nullptr;
    GPL_SQLITE_FUNCTIONS(GPL_SQLITE_MEMBER)
#undef GPL_SQLITE_MEMBER
    // libcrypto's (found through the engine, which needs it): a file's key derived as the engine derives it.
    int (*pbkdf2Hmac)(const char* pass, int passLength, const unsigned char* salt, int saltLength, int rounds,
                      const evp_md_st* digest, int keyLength, unsigned char* key) = nullptr;
    const evp_md_st* (*sha1)() = nullptr;

    /// Loads the library once per process (safe from any thread). False when it or one of its functions is
    /// missing; *problem then says so in a sentence fit for a message.
    [[nodiscard]] static bool load(QString* problem);
    /// The functions; only after load() returned true.
    static const SqlCipher& functions();
};

/// SqlCipher::functions(), for the calls on a connection that exists: it was opened after load() succeeded.
inline const SqlCipher& sqlite()
{
    return SqlCipher::functions();
}
