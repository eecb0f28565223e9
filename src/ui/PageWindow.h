#pragma once

#include <QWidget>

#include <array>
#include <functional>

struct ControlLayout;
class LineBox;
class MemoBox;
class QAbstractButton;
class QButtonGroup;
class QPushButton;
class QRadioButton;

// The program's one window: the 36 controls of the layout table as direct children, created in
// tab order. Sizes are in logical pixels, so Qt's high-DPI scaling applies.
class PageWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBoxCount = 15;
    static constexpr int kMemoBox = 11;
    static constexpr int kCommandCount = 16;
    static constexpr int kOptionCount = 5;

    explicit PageWindow(QWidget* parent = nullptr);

    // The window's icon, a pencil drawn as XPM and compiled in.
    static QIcon icon();

    // Position in the layout table of the control with this name, or -1.
    static int indexOf(const QString& name);
    QWidget* control(int index) const { return controls_[index]; }

    // Line box n (any box but the memo), the memo, push button n, option button p.
    LineBox* lineBox(int box) const;
    MemoBox* memo() const;
    QPushButton* command(int number) const;
    QRadioButton* option(int page) const;
    QButtonGroup* optionGroup() const { return optionGroup_; }

    // Runs once, just before the window is first shown.
    void setLoadHandler(std::function<void()> handler) { loadHandler_ = std::move(handler); }
    // Asked when the window is to close; false keeps it open.
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }

    void setVisible(bool visible) override;

    // What a screen reader says for the control: "Line 3", "Copy memo", "Page 2".
    static QString accessibleNameOf(const ControlLayout& control);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QWidget*, 36> controls_{};
    std::array<QWidget*, kBoxCount> boxes_{};
    std::array<QPushButton*, kCommandCount> commands_{};
    std::array<QRadioButton*, kOptionCount> options_{};
    QButtonGroup* optionGroup_;
    std::function<void()> loadHandler_;
    std::function<bool()> closeGuard_;
    bool loaded_ = false;
};
