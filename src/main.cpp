#include "Form1.h"
#include "Toolkit.h"
#include "WindowController.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrelix"));
    // Lets window managers and Wayland match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTRELIX_APP_ID));

    Form1 form;
    Toolkit toolkit(form);
    WindowController controller(toolkit);
    controller.wireEvents();

    form.show();  // the load event runs start-up before the window appears
    return app.exec();
}
