// A platform plugin in name only, as another program's Qt would leave in a folder that
// QT_PLUGIN_PATH names: Qt takes the first plugin with the key "windows", then finds no
// platform in it and cannot start.
#include <QObject>
#include <QtPlugin>

class ForeignPlatformPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "foreign_platform_plugin.json")
};

#include "foreign_platform_plugin.moc"
