#pragma once

class QCoreApplication;

/// The program's texts beyond the windows' fixed French and Arabic ones are written in English in the code
/// (tr()) and translated in the catalogues under translations/, built into the program and the tool.
namespace Translations {

/// The windows are French whatever the system language: installs Qt's own French catalogue (file, print and
/// page set-up dialogs, standard buttons; Debian's qt6-translations-l10n) and the program's French catalogues.
/// Never the Arabic ones, which would turn the fixed windows right to left. False when Qt's catalogue is not
/// installed: the toolkit's dialogs then stay in English, the program's own texts are still French.
bool installProgramFrench(QCoreApplication& application);

/// The companion tool speaks the user's language: French when the messages' language (LANGUAGE, LC_ALL,
/// LC_MESSAGES, LANG) is French, else the English of its sources. True when it installed the French catalogues.
bool installToolLanguage(QCoreApplication& application);

/// Installs the French catalogues of the messages (the errors of the layers below the windows) and of the
/// tool, whatever the system language; for tests that read a message in French.
void installToolFrench(QCoreApplication& application);

} // namespace Translations
