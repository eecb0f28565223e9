#include "Form1.h"
#include "Toolkit.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrelix"));
    // Lets window managers and Wayland match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTRELIX_APP_ID));

    Form1 form;
    Toolkit toolkit(form);

    // ---- The window's logic registers its handlers on the toolkit here, before the window is
    // ---- shown (the load event runs from show()).

    form.show();
    return app.exec();
}
