#include "Sqlite.h"

#include <QLibrary>
#include <QStringList>

#include <openssl/evp.h>

#include <type_traits>

static_assert(std::is_same_v<decltype(SqlCipher::pbkdf2Hmac), decltype(&::PKCS5_PBKDF2_HMAC)>);
static_assert(std::is_same_v<decltype(SqlCipher::sha1), decltype(&::EVP_sha1)>);

namespace {

struct Loaded
{
    SqlCipher functions;
    QString problem; // empty when every function was found
};

Loaded loadLibrary()
{
    Loaded loaded;
    // Kept loaded until the process ends: its connections live as long as the program. Its own symbols and
    // libcrypto's are looked up in themselves first: loaded after Qt, libcrypto's many relocations would
    // otherwise search every library of the process, on a thread that shares the loader with the window's start.
    static QLibrary library(QStringLiteral("sqlcipher"), 0);
    library.setLoadHints(QLibrary::PreventUnloadHint | QLibrary::DeepBindHint);
    // The loader's own reason may come in the system's language; the sentence says what to do.
    if (!library.load()) {
        loaded.problem =
            QStringLiteral("libsqlcipher.so.0 is not installed or cannot be loaded (Debian package libsqlcipher0)");
        return loaded;
    }
    QStringList missing;
    const auto resolve = [&missing](const char* name) {
        QFunctionPointer found = library.resolve(name);
        if (!found)
            missing << QString::fromLatin1(name);
        return found;
    };
#define GPL_SQLITE_RESOLVE(name)                                                                                       \
    loaded.functions.name = reinterpret_cast<decltype(&::sqlite3_##name)>(resolve("sqlite3_" #name));
    GPL_SQLITE_FUNCTIONS(GPL_SQLITE_RESOLVE)
#undef GPL_SQLITE_RESOLVE
    loaded.functions.pbkdf2Hmac = reinterpret_cast<decltype(&::PKCS5_PBKDF2_HMAC)>(resolve("PKCS5_PBKDF2_HMAC"));
    loaded.functions.sha1 = reinterpret_cast<decltype(&::EVP_sha1)>(resolve("EVP_sha1"));
    if (!missing.isEmpty()) {
        loaded.problem =
            QStringLiteral("the installed libsqlcipher.so.0 is not the one this program needs (it lacks %1)")
                .arg(missing.join(QStringLiteral(", ")));
    }
    return loaded;
}

const Loaded& loadedOnce()
{
    static const Loaded loaded = loadLibrary();
    return loaded;
}

} // namespace

bool SqlCipher::load(QString* problem)
{
    const Loaded& loaded = loadedOnce();
    if (loaded.problem.isEmpty())
        return true;
    *problem = loaded.problem;
    return false;
}

const SqlCipher& SqlCipher::functions()
{
    return loadedOnce().functions;
}
