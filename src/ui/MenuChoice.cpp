#include "MenuChoice.h"

#include "PageWindow.h"
#include "SystemMenu.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

struct Row {
    const char* key;
    const char* text;
    bool byDefault;
};

// By MenuChoice::Item.
constexpr Row kRows[] = {
    {"alwaysOnTop", QT_TRANSLATE_NOOP("MenuChoice", "Always on &top"), false},
    {"globalShortcut", QT_TRANSLATE_NOOP("MenuChoice", "&Global shortcut"), true},
    {"pasteAfterCopy", QT_TRANSLATE_NOOP("MenuChoice", "&Paste after Copy"), false},
};

const Row& rowOf(MenuChoice::Item item) {
    return kRows[static_cast<int>(item)];
}

// HKEY_CURRENT_USER\Software\vantrelix on Windows.
bool stored(const Row& row) {
    const QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    return settings.value(QLatin1String(row.key), row.byDefault).toBool();
}

void store(const Row& row, bool on) {
    QSettings settings(QSettings::UserScope, QCoreApplication::applicationName());
    settings.setValue(QLatin1String(row.key), on);
}

}  // namespace

const char* MenuChoice::key(Item item) {
    return rowOf(item).key;
}

bool MenuChoice::available() {
    return Platform::SystemMenuItem::available();
}

MenuChoice::MenuChoice(PageWindow& window, Item item, std::optional<bool> forced, QObject* parent)
    : QObject(parent), window_(window), kind_(item) {
    const Row& row = rowOf(item);
    on_ = forced ? *forced : available() && stored(row);
    if (!available()) return;
    item_ = new Platform::SystemMenuItem(window_.winId(), static_cast<unsigned>(item),
                                         QCoreApplication::translate("MenuChoice", row.text), this);
    item_->setChecked(on_);
    connect(item_, &Platform::SystemMenuItem::triggered, this, &MenuChoice::toggle);
    window_.addNativeFilter(item_);
}

MenuChoice::~MenuChoice() {
    if (item_) window_.removeNativeFilter(item_);
}

void MenuChoice::setOn(bool on) {
    on_ = on;
    if (item_) item_->setChecked(on);
}

void MenuChoice::toggle() {
    setOn(!on_);
    store(rowOf(kind_), on_);
    emit chosen(on_);
}
