#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The program's own translation and Qt's for the first of the user's languages that the program
// speaks, installed while the object lives. English, the language of the sources, needs none.
class Translations {
public:
    explicit Translations(const QLocale& locale);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language installed, "ja" for example; empty for English.
    QString language() const { return language_; }

private:
    QTranslator qt_;
    QTranslator own_;
    QString language_;
    QLocale previous_;
};
