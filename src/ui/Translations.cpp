#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

Translations::Translations(const QLocale& locale) {
    for (const QString& name : locale.uiLanguages()) {
        const QLocale wanted(name);
        // English comes before any later language in the list, even one the program speaks.
        if (wanted.language() == QLocale::English || wanted.language() == QLocale::C) return;
        if (!own_.load(wanted, QStringLiteral("vantrelix"), QStringLiteral("_"),
                       QStringLiteral(":/i18n")))
            continue;
        language_ = own_.language();
        // Qt's own words (Cancel, OK, the command line's "Usage") in the same language, where
        // Qt has them; without them the dialogs would mix two languages.
        // Qt's own folder on Linux; on Windows, where Qt ships inside the program's folder,
        // its "translations" beside the executable.
        for (const QString& folder :
             {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
            if (qt_.load(QLocale(language_), QStringLiteral("qtbase"), QStringLiteral("_"),
                         folder)) {
                QCoreApplication::installTranslator(&qt_);
                break;
            }
        }
        QCoreApplication::installTranslator(&own_);
        // Numbers and dates in the messages as their language writes them (1,000 in Japanese),
        // whatever the system's locale for numbers is.
        previous_ = QLocale();
        QLocale::setDefault(QLocale(language_));
        return;
    }
}

Translations::~Translations() {
    if (!language_.isEmpty()) QLocale::setDefault(previous_);
    QCoreApplication::removeTranslator(&own_);
    QCoreApplication::removeTranslator(&qt_);
}
