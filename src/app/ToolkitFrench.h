#pragma once

class QCoreApplication;

/// Qt's own dialogs (file, print, page set-up, standard buttons) speak French whatever the system language, as
/// the windows do. Only the French catalogue is loaded: an Arabic one would turn the fixed windows right to
/// left.
namespace ToolkitFrench {

/// Loads Qt's French catalogue from Qt's translations folder (Debian: qt6-translations-l10n) and installs it;
/// false when it is not installed, in which case the dialogs stay in Qt's English.
bool install(QCoreApplication& application);

} // namespace ToolkitFrench
