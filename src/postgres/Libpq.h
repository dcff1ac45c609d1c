#pragma once

#include <libpq-fe.h>

#include <QString>

// Every libpq function the server store calls, written once: the table's members and their look-up follow it.
#define GPL_LIBPQ_FUNCTIONS(X)                                                                                         \
    X(PQclear)                                                                                                         \
    X(PQcmdTuples)                                                                                                     \
    X(PQconnectdbParams)                                                                                               \
    X(PQconninfoFree)                                                                                                  \
    X(PQconninfoParse)                                                                                                 \
    X(PQconsumeInput)                                                                                                  \
    X(PQerrorMessage)                                                                                                  \
    X(PQexec)                                                                                                          \
    X(PQexecParams)                                                                                                    \
    X(PQfinish)                                                                                                        \
    X(PQfreemem)                                                                                                       \
    X(PQgetResult)                                                                                                     \
    X(PQgetisnull)                                                                                                     \
    X(PQgetlength)                                                                                                     \
    X(PQgetvalue)                                                                                                      \
    X(PQntuples)                                                                                                       \
    X(PQputCopyData)                                                                                                   \
    X(PQputCopyEnd)                                                                                                    \
    X(PQresultErrorField)                                                                                              \
    X(PQresultStatus)                                                                                                  \
    X(PQsetNoticeProcessor)                                                                                            \
    X(PQstatus)                                                                                                        \
    X(PQtransactionStatus)

/// libpq's functions, looked up in libpq.so.5 the first time a server database is used: a program that works on
/// a file never loads libpq nor what it pulls in (Kerberos, LDAP, TLS), which would slow every start. The types
/// and constants still come from libpq's header; nothing links libpq, so a direct call does not build.
struct Libpq
{
#define GPL_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    GPL_LIBPQ_FUNCTIONS(GPL_LIBPQ_MEMBER)
#undef GPL_LIBPQ_MEMBER

    /// Loads the library once per process (safe from any thread). False when it or one of its functions is
    /// missing; *problem then says so in a sentence fit for a message ("libpq.so.5 is not installed ...").
    [[nodiscard]] static bool load(QString* problem);
    /// The functions; only after load() returned true.
    static const Libpq& functions();
};
