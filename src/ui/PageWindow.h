#pragma once

#include "TextEntry.h"

#include <QFont>
#include <QList>
#include <QWidget>

#include <array>

struct ControlLayout;
class ActionNote;
class FrameWatch;
class LineBox;
class MemoBox;
class PageOptionStyle;
class PushButtonStyle;
class QAbstractNativeEventFilter;
class QButtonGroup;
class QPushButton;
class QRadioButton;
class SingleLineValidator;

// The program's one window: the 36 controls of the layout table as direct children, created in
// tab order, and what the user does with them as signals. A row is a page's entry, counted from
// the top: rows 1 to 14 are line boxes, row 15 the memo. Sizes are in logical pixels, so Qt's
// high-DPI scaling applies.
class PageWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowCount = 15;
    static constexpr int kMemoRow = kRowCount;
    static constexpr int kPageCount = 5;

    explicit PageWindow(QWidget* parent = nullptr);

    // The window's icon, a pencil: the executable's own pictures where it carries them
    // (Windows), else the 32-pixel drawing compiled in as XPM.
    static QIcon icon();
    // What a screen reader says for the control: "Row 3", "Copy memo", "Page 2 of 5".
    static QString accessibleNameOf(const ControlLayout& control);

    // The box of a row other than the memo's.
    LineBox* lineBox(int row) const { return lineBoxes_.at(row - 1); }
    MemoBox* memo() const { return memo_; }
    QPushButton* copyButton(int row) const { return copyButtons_.at(row - 1); }
    QPushButton* storeButton() const { return storeButton_; }
    QRadioButton* pageButton(int page) const { return pageButtons_.at(page - 1); }
    QButtonGroup* pageGroup() const { return pageGroup_; }
    // The brief word after a Copy or a store.
    ActionNote* note() const { return note_; }

    // The brief note near the row (0 for the page selectors), where it hides no text and no
    // button.
    void showNote(int row, const QString& text);
    // The row the widget belongs to: its box or Copy button; 0 for the page selectors, the
    // memo's for 記憶, which stands beside it; -1 for any other.
    int rowOf(const QWidget* widget) const;

    // The longest line each box takes from the user, in UTF-16 code units.
    void setLineLimit(int units);

    void setVisible(bool visible) override;

    // Hands the native window's messages to filter too, before Qt acts on them: on Windows every
    // message the window procedure gets, sent or posted. The filter must outlive the window or
    // be removed first.
    void addNativeFilter(QAbstractNativeEventFilter* filter);
    void removeNativeFilter(QAbstractNativeEventFilter* filter);

signals:
    // Once, just before the window is first shown.
    void aboutToOpen();
    // Once, right after the window is first shown: what start-up asks then has a window to
    // stand over.
    void opened();
    void copyClicked(int row);
    void rowDoubleClicked(int row);
    // A row's text changed: typed, pasted, emptied or set.
    void boxChanged(int row);
    // Also for the page button that is already on.
    void pageClicked(int page);
    // What the user typed, pasted or dropped into a row was not taken: a line would have been
    // length units long.
    void lineRefused(int row, TextEntry entry, qsizetype length);
    // A click on 記憶, or Ctrl+S from any control.
    void storeClicked();
    // The window is about to close; a receiver that ignores the event keeps it open.
    void closeRequested(QCloseEvent* event);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void fitFonts();
    void createControls();
    QWidget* createControl(const ControlLayout& control);
    QWidget* createLineBox(int row, const QString& caption);
    QWidget* createMemo(const QString& caption);
    QWidget* createCopyButton(int row, const QString& caption);
    QWidget* createStoreButton(const QString& caption);
    QWidget* createPageButton(int page, const QString& caption);
    void placeOnScreen();
    void notePageShown(int page);
    // The parts of the boxes that show no text, in window coordinates, the nearest to row first.
    QList<QRect> roomNear(int row) const;

    std::array<LineBox*, kRowCount - 1> lineBoxes_{};
    MemoBox* memo_ = nullptr;
    std::array<QPushButton*, kRowCount> copyButtons_{};
    QPushButton* storeButton_ = nullptr;
    std::array<QRadioButton*, kPageCount> pageButtons_{};
    QButtonGroup* pageGroup_;
    ActionNote* note_ = nullptr;
    // Shared by every control of a kind.
    SingleLineValidator* singleLine_;
    PushButtonStyle* buttonStyle_;
    PageOptionStyle* pageStyle_;
    QFont buttonFont_;
    FrameWatch* frameWatch_;
    bool opened_ = false;
    QList<QAbstractNativeEventFilter*> nativeFilters_;
};
