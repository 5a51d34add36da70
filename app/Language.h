#pragma once

class QCoreApplication;

// The user's language where there is a translation for it, English elsewhere: the program's texts from the
// translations built into it (:/i18n/settings_<language>.qm), Qt's own (the standard buttons of a message box)
// from Qt's translations folder. The language is the locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), which Qt
// reads itself. Called once the application object exists and before any window is made.
void InstallTranslations(QCoreApplication &application);
