#pragma once

#include "i18n/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

/// The tool's catalogues in or out of the running application, as under a French or another system language:
/// the commands run in-process then speak French or the English of their sources.
inline void useToolFrench(bool french)
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    if (french)
        Translations::installToolFrench(*qApp);
}
