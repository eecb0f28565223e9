#pragma once

#include <QObject>

#include <optional>

namespace Platform {
class SystemMenuItem;
}
class PageWindow;

// A choice with a check mark in the window's system menu on Windows, kept for the user (in the
// registry there). Where there is no such menu only the command line decides, so nothing is read.
class MenuChoice : public QObject {
    Q_OBJECT
public:
    // In the menu's order.
    enum class Item { AlwaysOnTop, Shortcut, Paste };

    // The setting's key under the program's name.
    static const char* key(Item item);
    static bool available();

    // Before the window is first shown; forced is what the command line asked for, if it did.
    MenuChoice(PageWindow& window, Item item, std::optional<bool> forced,
               QObject* parent = nullptr);
    ~MenuChoice() override;

    bool isOn() const { return on_; }
    // The check mark only, for a choice that did not take.
    void setOn(bool on);
    // The system menu's item, or null where there is no such menu.
    Platform::SystemMenuItem* menuItem() const { return item_; }

signals:
    // The user's choice from the menu, already stored.
    void chosen(bool on);

private:
    void toggle();

    PageWindow& window_;
    Item kind_;
    bool on_;
    Platform::SystemMenuItem* item_ = nullptr;
};
