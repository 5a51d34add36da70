/*
 * Tries Qt's catalogue and then the program's for the default locale and installs each one that
 * loads; where one is missing, its texts stay as written in the source.
 */
#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallTranslations(QCoreApplication &application)
{
    const QLocale locale;
    // Parented because installTranslator takes no ownership.
    auto *qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Installed last, so searched first.
    auto *own = new QTranslator(&application);
    if (own->load(locale, QStringLiteral("settings"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(own);
}
