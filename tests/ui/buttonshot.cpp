// Test helper: the window's sixteen push buttons drawn into one picture, top to bottom, in the
// locale of the environment, with the translations the program loads. Writes PICTURE.png and prints
// the locale, the button font's family as Qt names it, and every name of that family, sorted.
// usage: buttonshot PICTURE.png
#include "FontFamilyNames.h"
#include "PageWindow.h"
#include "Translations.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    const Translations translations(QLocale::system());
    PageWindow window;
    QList<QImage> shots;
    QSize size;
    QList<QPushButton*> buttons;
    for (int row = 1; row <= PageWindow::kRowCount; ++row) buttons << window.copyButton(row);
    for (QPushButton* button : buttons << window.storeButton()) {
        shots << button->grab().toImage();
        size = size.expandedTo(shots.last().size());
    }
    QImage picture(size.width(), size.height() * int(shots.size()), QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (int i = 0; i < shots.size(); ++i) painter.drawImage(0, i * size.height(), shots[i]);
    painter.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) return 1;

    const QFont font = window.copyButton(1)->font();
    const QFontMetrics metrics(font);
    QStringList names = Platform::FontFamilyNames::of(QFontInfo(font).family());
    names.sort();
    std::printf("locale %s\nfamily %s\nresolved %s\nnames %s\nproportional %d\n",
                qPrintable(QLocale::system().name()), qPrintable(font.family()),
                qPrintable(QFontInfo(font).family()), qPrintable(names.join(u'|')),
                metrics.horizontalAdvance(u'i') != metrics.horizontalAdvance(u'W'));
    return 0;
}
