#pragma once

#include <QString>

/// A failure of the database layer: the engine's result code and its own message, or, for a failure outside
/// the engine (a file that cannot be made or renamed), fileErrorCode and the file's own message.
struct DbError
{
    /// No engine result code is negative, and 0 means success there: a file error must read as neither.
    static constexpr int fileErrorCode = -1;

    int code = 0;
    QString message;

    static DbError fileError(QString message) { return {fileErrorCode, std::move(message)}; }
    bool isFileError() const { return code == fileErrorCode; }
    QString text() const { return message; }
};
