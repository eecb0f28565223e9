#include "Form1.h"
#include "SignalWatcher.h"
#include "Toolkit.h"
#include "WindowController.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantrelix"));
    // Lets window managers and Wayland match the window to its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTRELIX_APP_ID));

    // Before start-up, so that a request to end during it waits for the event loop.
    Platform::SignalWatcher endRequests;
    Form1 form;
    Toolkit toolkit(form);
    WindowController controller(toolkit);
    controller.wireEvents();

    form.show();  // the load event runs start-up before the window appears
    // SIGTERM, SIGHUP and SIGINT close the window as its close button would: at once without
    // unstored edits, after the close question with them.
    QObject::connect(&endRequests, &Platform::SignalWatcher::endRequested, &form, &QWidget::close);
    endRequests.start();
    return app.exec();
}
