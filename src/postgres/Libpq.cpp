#include "Libpq.h"

#include <QLibrary>
#include <QStringList>

namespace {

struct Loaded
{
    Libpq functions;
    QString problem; // empty when every function was found
};

Loaded loadLibrary()
{
    Loaded loaded;
    // Kept loaded until the process ends: the connections and results it hands out may live as long.
    static QLibrary library(QStringLiteral("pq"), 5);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // The loader's own reason may come in the system's language; the sentence says what to do.
    if (!library.load()) {
        loaded.problem = QStringLiteral("libpq.so.5 is not installed or cannot be loaded (Debian package libpq5)");
        return loaded;
    }
    QStringList missing;
#define GPL_LIBPQ_RESOLVE(name)                                                                                        \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                               \
    if (!loaded.functions.name)                                                                                        \
        missing << QStringLiteral(#name);
    GPL_LIBPQ_FUNCTIONS(GPL_LIBPQ_RESOLVE)
#undef GPL_LIBPQ_RESOLVE
    if (!missing.isEmpty()) {
        loaded.problem =
            QStringLiteral("the installed libpq.so.5 is too old (it lacks %1)").arg(missing.join(QStringLiteral(", ")));
    }
    return loaded;
}

const Loaded& loadedOnce()
{
    static const Loaded loaded = loadLibrary();
    return loaded;
}

} // namespace

bool Libpq::load(QString* problem)
{
    const Loaded& loaded = loadedOnce();
    if (loaded.problem.isEmpty())
        return true;
    *problem = loaded.problem;
    return false;
}

const Libpq& Libpq::functions()
{
    return loadedOnce().functions;
}
