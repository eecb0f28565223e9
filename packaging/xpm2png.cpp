// Build-time tool: writes the icon drawn as XPM as a PNG that desktops read from the icon theme,
// enlarged by a whole factor with every pixel repeated, so that the drawing stays crisp.
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const int factor = argc == 4 ? std::atoi(argv[3]) : 1;
    if ((argc != 3 && argc != 4) || factor < 1) {
        std::fprintf(stderr, "usage: %s ICON.xpm ICON.png [FACTOR]\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    const QImage scaled = icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation);
    if (icon.isNull() || !scaled.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot convert %s to %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    return 0;
}
